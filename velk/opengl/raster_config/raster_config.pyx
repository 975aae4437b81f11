"""The fixed-function state under which one draw call runs."""
from velk.opengl.glconst cimport GL_FILL
from velk.opengl.raster_config.raster_epoch cimport raster_epoch

cdef tuple _ALL_CHANNELS = (1, 1, 1, 1)
cdef unsigned long long* _changes = raster_epoch()


cdef class RasterConfig:
    """Primitive restart, culling, point size, polygon mode, clipping, stencil, depth, blending and
    colour mask of a draw call; each part is its own object, shared rather than copied."""

    def __cinit__(self, *args, **kwargs):
        # Each part is built in field order; a failing part leaves the later ones unbuilt.
        self._primitive_restart = PrimitiveRestart()
        self._facet_culling = FacetCulling()
        self._program_point_size = 0
        self._rasterization_mode = GL_FILL
        self._clip_rect_rule = ClipRectRule()
        self._stencil_test = StencilTest()
        self._depth_test = DepthTest()
        self._depth_range = DepthRange()
        self._blending = Blending()
        self._channel_gate = ChannelGate(*_ALL_CHANNELS)
        self._depth_mask = 1
        self._depth_clamp_enabled = 0

    # Every field has a written-out property, numbers and flags too, so that every change advances the
    # raster epoch; the class lists its properties in field order.
    property primitive_restart:
        def __get__(self):
            return self._primitive_restart

        def __set__(self, value):
            self._primitive_restart = value
            _changes[0] += 1

    property facet_culling:
        def __get__(self):
            return self._facet_culling

        def __set__(self, value):
            self._facet_culling = value
            _changes[0] += 1

    property program_point_size:
        def __get__(self):
            return self._program_point_size

        def __set__(self, value):
            self._program_point_size = value
            _changes[0] += 1

    property rasterization_mode:
        def __get__(self):
            return self._rasterization_mode

        def __set__(self, value):
            self._rasterization_mode = value
            _changes[0] += 1

    property clip_rect_rule:
        def __get__(self):
            return self._clip_rect_rule

        def __set__(self, value):
            self._clip_rect_rule = value
            _changes[0] += 1

    property stencil_test:
        def __get__(self):
            return self._stencil_test

        def __set__(self, value):
            self._stencil_test = value
            _changes[0] += 1

    property depth_test:
        def __get__(self):
            return self._depth_test

        def __set__(self, value):
            self._depth_test = value
            _changes[0] += 1

    property depth_range:
        def __get__(self):
            return self._depth_range

        def __set__(self, value):
            self._depth_range = value
            _changes[0] += 1

    property blending:
        def __get__(self):
            return self._blending

        def __set__(self, value):
            self._blending = value
            _changes[0] += 1

    property channel_gate:
        def __get__(self):
            return self._channel_gate

        def __set__(self, value):
            self._channel_gate = value
            _changes[0] += 1

    property depth_mask:
        def __get__(self):
            return self._depth_mask

        def __set__(self, value):
            self._depth_mask = value
            _changes[0] += 1

    property depth_clamp_enabled:
        def __get__(self):
            return self._depth_clamp_enabled

        def __set__(self, value):
            self._depth_clamp_enabled = value
            _changes[0] += 1
