from velk.opengl.gl cimport GLuint

# Primitive restart: `enabled` switches GL_PRIMITIVE_RESTART, `index` is glPrimitiveRestartIndex.
# Defaults are GL's initial state (off, index 0).
cdef class PrimitiveRestart:
    cdef public bint enabled
    cdef public GLuint index
