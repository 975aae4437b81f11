"""The fixed-function state under which one draw call runs."""
from velk.opengl.glconst cimport GL_FILL
from velk.opengl.raster_config.raster_epoch cimport advance_raster_epoch

cdef tuple _ALL_CHANNELS = (1, 1, 1, 1)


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
            advance_raster_epoch()

    property facet_culling:
        def __get__(self):
            return self._facet_culling

        def __set__(self, value):
            self._facet_culling = value
            advance_raster_epoch()

    property program_point_size:
        def __get__(self):
            return self._program_point_size

        def __set__(self, value):
            self._program_point_size = value
            advance_raster_epoch()

    property rasterization_mode:
        def __get__(self):
            return self._rasterization_mode

        def __set__(self, value):
            self._rasterization_mode = value
            advance_raster_epoch()

    property clip_rect_rule:
        def __get__(self):
            return self._clip_rect_rule

        def __set__(self, value):
            self._clip_rect_rule = value
            advance_raster_epoch()

    property stencil_test:
        def __get__(self):
            return self._stencil_test

        def __set__(self, value):
            self._stencil_test = value
            advance_raster_epoch()

    property depth_test:
        def __get__(self):
            return self._depth_test

        def __set__(self, value):
            self._depth_test = value
            advance_raster_epoch()

    property depth_range:
        def __get__(self):
            return self._depth_range

        def __set__(self, value):
            self._depth_range = value
            advance_raster_epoch()

    property blending:
        def __get__(self):
            return self._blending

        def __set__(self, value):
            self._blending = value
            advance_raster_epoch()

    property channel_gate:
        def __get__(self):
            return self._channel_gate

        def __set__(self, value):
            self._channel_gate = value
            advance_raster_epoch()

    property depth_mask:
        def __get__(self):
            return self._depth_mask

        def __set__(self, value):
            self._depth_mask = value
            advance_raster_epoch()

    property depth_clamp_enabled:
        def __get__(self):
            return self._depth_clamp_enabled

        def __set__(self, value):
            self._depth_clamp_enabled = value
            advance_raster_epoch()
