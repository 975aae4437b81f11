from velk.opengl.gl cimport GLenum
from velk.opengl.raster_config.primitive_restart cimport PrimitiveRestart
from velk.opengl.raster_config.facet_culling cimport FacetCulling
from velk.opengl.raster_config.clip_rect_rule cimport ClipRectRule
from velk.opengl.raster_config.stencil_test cimport StencilTest
from velk.opengl.raster_config.depth_test cimport DepthTest
from velk.opengl.raster_config.depth_range cimport DepthRange
from velk.opengl.raster_config.blending cimport Blending
from velk.opengl.raster_config.channel_gate cimport ChannelGate

# The fixed-function state of one draw call. Passive: a draw context reads the fields and makes the
# GL calls. Any part may be None (only after a caller assigned None); `program_point_size` is a
# GLenum whose meaning is the context's (0 by default), `rasterization_mode` goes to glPolygonMode.
# Fields are written through their properties (see raster_epoch.pxd).
cdef class RasterConfig:
    cdef PrimitiveRestart _primitive_restart
    cdef FacetCulling _facet_culling
    cdef GLenum _program_point_size
    cdef GLenum _rasterization_mode
    cdef ClipRectRule _clip_rect_rule
    cdef StencilTest _stencil_test
    cdef DepthTest _depth_test
    cdef DepthRange _depth_range
    cdef Blending _blending
    cdef ChannelGate _channel_gate
    cdef bint _depth_mask
    cdef bint _depth_clamp_enabled
