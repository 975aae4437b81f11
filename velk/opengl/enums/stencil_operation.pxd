from velk.opengl.glconst cimport (
    GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_INCR_WRAP, GL_DECR, GL_DECR_WRAP, GL_INVERT)

# What the stencil test does to the stored stencil value (glStencilOpSeparate).
cdef enum StencilOperation:
    keep = GL_KEEP
    zero = GL_ZERO
    replace = GL_REPLACE
    increment = GL_INCR
    increment_wrap = GL_INCR_WRAP
    decrement = GL_DECR
    decrement_wrap = GL_DECR_WRAP
    invert = GL_INVERT
