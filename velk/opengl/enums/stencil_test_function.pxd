from velk.opengl.glconst cimport (
    GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS)

# How the stencil test compares the reference value with the stored one (glStencilFuncSeparate).
cdef enum StencilTestFunction:
    never = GL_NEVER
    less = GL_LESS
    equal = GL_EQUAL
    less_equal = GL_LEQUAL
    greater = GL_GREATER
    not_equal = GL_NOTEQUAL
    greater_equal = GL_GEQUAL
    always = GL_ALWAYS
