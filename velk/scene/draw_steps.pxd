# The draw steps that the scene's drawables share, as inline functions rather than a base class: each
# drawable is a class of its own, and composes its draw from these steps in the order it needs.
#
# A drawable's frame, in its usual order:
#     bind_stage_setup(program, stage_setup)         the scene block, uploaded by the stage setup
#     set_world_matrix(program, transform)           u_world_hi / u_world_lo
#     set_color(program, color); set_id(program, id) u_color / u_id
#     draw_with(context, primitive, count, pass_setup)
#     unbind_vertex_array(vertex_array)
#
# Every step looks its block or uniform up by name on each call (a missing name raises KeyError
# naming it) and only records values: the program uploads what changed when the context applies it.
# Each returns 0, or -1 with the exception set.
from quallo.ds_math cimport Matrix4ds, to_matrix4ds
from quallo.transform cimport Transform
from quallo.vector4f cimport Vector4f
from velk.opengl.buffers.index_buffer cimport IntIndexBuffer
from velk.opengl.buffers.vertex_array cimport VertexArray
from velk.opengl.context cimport Context, issue_draw
from velk.opengl.gl cimport GLenum, glBindVertexArray
from velk.opengl.gl_owner cimport require_owner
from velk.opengl.glsl.program cimport Program, Uniform, UniformBlock
from velk.opengl.pass_setup cimport PassSetup


# The program's "StageSetupBlock" reads from `stage_setup.param_store` (any object with that
# attribute; the store must be a ParamStore). The first step of a draw: a program of another GL context
# is named here, before its blocks meet the stage setup's store.
cdef inline int bind_stage_setup(Program program, stage_setup) except -1:
    require_owner(program.gl_context, program)
    (<UniformBlock>program._uniform_blocks["StageSetupBlock"]).bind(stage_setup.param_store)
    return 0


# Uniform `name` of the program takes `count` floats (a float, vector or matrix of that size).
cdef inline int set_uniform_floats(Program program, str name, const float* values, int count) except -1:
    return (<Uniform>program._uniforms[name]).set_floats(values, count)


# "u_world_hi" and "u_world_lo": the transform's world matrix as a high and a low float matrix
# (quallo's to_matrix4ds), which the shaders add up eye-relative.
cdef inline int set_world_matrix(Program program, Transform transform) except -1:
    if transform is None:
        raise TypeError("a Transform is required, not None")
    cdef Matrix4ds world = to_matrix4ds(transform.get_world_matrix())
    set_uniform_floats(program, "u_world_hi", world._hi.data_ptr(), 16)
    return set_uniform_floats(program, "u_world_lo", world._lo.data_ptr(), 16)


# "u_color": the colour's four floats as they are now.
cdef inline int set_color(Program program, Vector4f color) except -1:
    if color is None:
        raise TypeError("a colour is a Vector4f, not None")
    return set_uniform_floats(program, "u_color", color.data_ptr(), 4)


# "u_id": the pick id that the fragment shader writes to draw buffer 1.
cdef inline int set_id(Program program, float id) except -1:
    return set_uniform_floats(program, "u_id", &id, 1)


# `context.draw(primitive, count, pass_setup)`: straight to the draw itself for a Context, through its
# table for a subclass (a Python override of draw is still honoured), by name for any other object
# that offers draw.
cdef inline int draw_with(context, GLenum primitive, int count, PassSetup pass_setup) except -1:
    if type(context) is Context:
        return issue_draw(<Context>context, primitive, 0, count, pass_setup)
    if isinstance(context, Context):
        (<Context>context).draw(primitive, count, pass_setup)
    else:
        context.draw(primitive, count, pass_setup)
    return 0


# The number of indices an indexed draw of the whole list takes (the list's len()).
cdef inline int index_count(IntIndexBuffer indices) except -1:
    if indices is None:
        raise TypeError("an index buffer is required, not None")
    return <int>indices._indices.size()


# Drawables leave no vertex array bound after their draw: unbind() through the table, or straight to GL
# for a VertexArray itself, whose unbind nothing can override.
cdef inline int unbind_vertex_array(VertexArray vertex_array) except -1:
    if type(vertex_array) is VertexArray:
        glBindVertexArray(0)
    elif vertex_array is None:
        raise TypeError("a VertexArray is required, not None")
    else:
        vertex_array.unbind()
    return 0
