"""The plain C++ air shell draws (bench/floor/floor_air_shell.*), callable from the benchmarks.

They take the GL names of the program, vertex array and uniform buffers that velk's air shell made,
so both sides draw with the very same objects.
"""
from libc.string cimport memcpy

from velk.opengl.gl cimport GLint, GLsizei, GLuint


cdef extern from "floor_air_shell.h" namespace "floor_air_shell" nogil:
    cdef cppclass Shell:
        GLuint program
        GLuint vertex_array
        GLsizei index_count
        GLuint stage_buffer
        GLuint stage_binding
        GLuint block_buffer
        GLuint block_binding
        GLint world_hi_location
        GLint world_lo_location
        GLint id_location
        float world_hi[16]
        float world_lo[16]
        float id
        float sun[3]
        float eye[3]
        unsigned char block[80]
    void draw(Shell& shell, int draws)


def draws(dict names, world_hi, world_lo, float id, sun, eye, bytes block, int count):
    """`count` draws of the shell from the GL names in `names`; ends with glFinish."""
    cdef Shell shell
    cdef int i
    if len(block) != 80:
        raise ValueError("the parameter block has 80 bytes, not %d" % len(block))
    shell.program = names["program"]
    shell.vertex_array = names["vertex_array"]
    shell.index_count = names["index_count"]
    shell.stage_buffer = names["stage_buffer"]
    shell.stage_binding = names["stage_binding"]
    shell.block_buffer = names["block_buffer"]
    shell.block_binding = names["block_binding"]
    shell.world_hi_location = names["world_hi_location"]
    shell.world_lo_location = names["world_lo_location"]
    shell.id_location = names["id_location"]
    for i in range(16):
        shell.world_hi[i] = world_hi[i]
        shell.world_lo[i] = world_lo[i]
    for i in range(3):
        shell.sun[i] = sun[i]
        shell.eye[i] = eye[i]
    shell.id = id
    memcpy(shell.block, <const char*>block, 80)
    draw(shell, count)
