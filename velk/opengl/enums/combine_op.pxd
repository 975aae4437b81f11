from velk.opengl.glconst cimport GL_FUNC_ADD, GL_MIN, GL_MAX, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT

# How blending combines the source and destination terms (glBlendEquationSeparate).
# The module builds the Python enumeration `CombineOp` from these values.
cdef enum CombineOp:
    add = GL_FUNC_ADD
    minimum = GL_MIN
    maximum = GL_MAX
    subtract = GL_FUNC_SUBTRACT
    reverse_subtract = GL_FUNC_REVERSE_SUBTRACT
