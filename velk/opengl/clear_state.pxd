from quallo.vector4f cimport Vector4f
from velk.opengl.gl cimport GLbitfield, GLdouble, GLint

# What a pass clears its target to. Passive: the draw context turns it into glClearColor,
# glClearDepth, glClearStencil and glClear(_buffers).
cdef class ClearState:
    cdef Vector4f _color          # never None
    cdef GLdouble _depth
    cdef GLint _stencil
    cdef GLbitfield _buffers      # GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT subset
