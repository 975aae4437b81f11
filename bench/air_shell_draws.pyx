"""Air shell draws in a Cython loop, as a scene would issue them, and the GL names the floor draws with."""
from quallo.transform cimport Transform
from velk.opengl.gl cimport GLint, GLuint, glFinish, glGetIntegerv
from velk.opengl.glconst cimport GL_UNIFORM_BUFFER_BINDING
from velk.opengl.glsl.program cimport Program, UniformBlock
from velk.scene.renderable.air_shell cimport AirShell, AirShellBlock


def draw(AirShell shell not None, context, stage_setup, Transform transform not None, float id, int draws):
    """`draws` draws of the shell through its table; ends with glFinish."""
    cdef int n
    for n in range(draws):
        shell.draw(context, stage_setup, transform, id)
    glFinish()


cdef GLuint buffer_name(store):
    cdef GLint name = 0
    store.bind()
    glGetIntegerv(GL_UNIFORM_BUFFER_BINDING, &name)
    store.unbind()
    return <GLuint>name


def floor_names(AirShell shell not None, stage_setup):
    """The GL names and locations of the shell's outer program, mesh and buffers, and its block's bytes."""
    cdef Program program = shell.outer_program
    return {
        "program": program.gl_id,
        "vertex_array": shell.mesh.vertex_array.gl_id,
        "index_count": len(shell.mesh.indexbuffer),
        "stage_buffer": buffer_name(stage_setup.param_store),
        "stage_binding": (<UniformBlock>program._uniform_blocks["StageSetupBlock"]).binding,
        "block_buffer": buffer_name(shell.param_store.buffer),
        "block_binding": (<UniformBlock>program._uniform_blocks["AirShellBlock"]).binding,
        "world_hi_location": program.uniforms["u_world_hi"].location,
        "world_lo_location": program.uniforms["u_world_lo"].location,
        "id_location": program.uniforms["u_id"].location,
    }, (<char*>&shell.param_store.block)[:sizeof(AirShellBlock)]
