"""The fixed-function state under which one draw call runs."""
from velk.opengl.glconst cimport GL_FILL

cdef tuple _ALL_CHANNELS = (1, 1, 1, 1)


cdef class RasterConfig:
    """Primitive restart, culling, point size, polygon mode, clipping, stencil, depth, blending and
    colour mask of a draw call; each part is its own object, shared rather than copied."""

    def __cinit__(self, *args, **kwargs):
        # Each part is built in field order; a failing part leaves the later ones unbuilt.
        self.primitive_restart = PrimitiveRestart()
        self.facet_culling = FacetCulling()
        self.program_point_size = 0
        self.rasterization_mode = GL_FILL
        self.clip_rect_rule = ClipRectRule()
        self.stencil_test = StencilTest()
        self.depth_test = DepthTest()
        self.depth_range = DepthRange()
        self.blending = Blending()
        self.channel_gate = ChannelGate(*_ALL_CHANNELS)
        self.depth_mask = 1
        self.depth_clamp_enabled = 0

    # Every field has a written-out property, numbers and flags too: `public` fields would be listed
    # after the written ones, and the class lists its properties in field order.
    property primitive_restart:
        def __get__(self):
            return self.primitive_restart

        def __set__(self, value):
            self.primitive_restart = value

    property facet_culling:
        def __get__(self):
            return self.facet_culling

        def __set__(self, value):
            self.facet_culling = value

    property program_point_size:
        def __get__(self):
            return self.program_point_size

        def __set__(self, value):
            self.program_point_size = value

    property rasterization_mode:
        def __get__(self):
            return self.rasterization_mode

        def __set__(self, value):
            self.rasterization_mode = value

    property clip_rect_rule:
        def __get__(self):
            return self.clip_rect_rule

        def __set__(self, value):
            self.clip_rect_rule = value

    property stencil_test:
        def __get__(self):
            return self.stencil_test

        def __set__(self, value):
            self.stencil_test = value

    property depth_test:
        def __get__(self):
            return self.depth_test

        def __set__(self, value):
            self.depth_test = value

    property depth_range:
        def __get__(self):
            return self.depth_range

        def __set__(self, value):
            self.depth_range = value

    property blending:
        def __get__(self):
            return self.blending

        def __set__(self, value):
            self.blending = value

    property channel_gate:
        def __get__(self):
            return self.channel_gate

        def __set__(self, value):
            self.channel_gate = value

    property depth_mask:
        def __get__(self):
            return self.depth_mask

        def __set__(self, value):
            self.depth_mask = value

    property depth_clamp_enabled:
        def __get__(self):
            return self.depth_clamp_enabled

        def __set__(self, value):
            self.depth_clamp_enabled = value
