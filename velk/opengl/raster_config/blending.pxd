from velk.opengl.gl cimport GLenum
from velk.opengl.enums.combine_op cimport CombineOp
from velk.opengl.enums.source_blending_factor cimport SourceBlendingFactor
from velk.opengl.enums.destination_blending_factor cimport DestinationBlendingFactor
from quallo.vector4f cimport Vector4f

# Blending of one draw call. A context switches `enable_cap` (GL_BLEND) by `enabled` and applies
# glBlendFuncSeparate(source_rgb_factor, destination_rgb_factor, source_alpha_factor,
# destination_alpha_factor), glBlendEquationSeparate(rgb_equation, alpha_equation) and glBlendColor
# from `color` (a Vector4f, or None). The factor and equation fields hold any signed 32-bit number.
# Fields are written through their properties (see raster_epoch.pxd).
cdef class Blending:
    cdef readonly GLenum enable_cap
    cdef bint _enabled
    cdef SourceBlendingFactor _source_rgb_factor
    cdef SourceBlendingFactor _source_alpha_factor
    cdef DestinationBlendingFactor _destination_rgb_factor
    cdef DestinationBlendingFactor _destination_alpha_factor
    cdef CombineOp _rgb_equation
    cdef CombineOp _alpha_equation
    cdef Vector4f _color
