from velk.opengl.gl cimport GLenum

# Depth test: `enabled` switches GL_DEPTH_TEST, `function` goes to glDepthFunc.
# Defaults are GL's initial state (off, GL_LESS).
cdef class DepthTest:
    cdef public bint enabled
    cdef public GLenum function
