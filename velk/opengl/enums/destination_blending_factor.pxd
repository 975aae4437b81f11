from velk.opengl.glconst cimport (
    GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR,
    GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_CONSTANT_COLOR,
    GL_ONE_MINUS_CONSTANT_COLOR, GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA,
    GL_SRC1_COLOR, GL_ONE_MINUS_SRC1_COLOR, GL_SOURCE1_ALPHA, GL_ONE_MINUS_SRC1_ALPHA)

# Factors that weight the stored colour in blending (glBlendFuncSeparate, destination side).
# GL 3.3 allows GL_SRC_ALPHA_SATURATE on the source side only.
cdef enum DestinationBlendingFactor:
    zero = GL_ZERO
    one = GL_ONE
    source_color = GL_SRC_COLOR
    one_minus_source_color = GL_ONE_MINUS_SRC_COLOR
    destination_color = GL_DST_COLOR
    one_minus_destination_color = GL_ONE_MINUS_DST_COLOR
    source_alpha = GL_SRC_ALPHA
    one_minus_source_alpha = GL_ONE_MINUS_SRC_ALPHA
    destination_alpha = GL_DST_ALPHA
    one_minus_destination_alpha = GL_ONE_MINUS_DST_ALPHA
    constant_color = GL_CONSTANT_COLOR
    one_minus_constant_color = GL_ONE_MINUS_CONSTANT_COLOR
    constant_alpha = GL_CONSTANT_ALPHA
    one_minus_constant_alpha = GL_ONE_MINUS_CONSTANT_ALPHA
    source1_color = GL_SRC1_COLOR
    one_minus_source1_color = GL_ONE_MINUS_SRC1_COLOR
    source1_alpha = GL_SOURCE1_ALPHA
    one_minus_source1_alpha = GL_ONE_MINUS_SRC1_ALPHA
