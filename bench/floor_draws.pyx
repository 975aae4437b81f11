"""The plain C++ draw loops (bench/floor/floor_draws.*), callable from the benchmarks.

They take the GL names of a program, its colour uniform and an indexed vertex array that velk made,
so both sides draw with the very same objects.
"""
from velk.opengl.gl cimport GLint, GLsizei, GLuint


cdef extern from "floor_draws.h" namespace "floor_draws" nogil:
    cdef cppclass Mesh:
        GLuint program
        GLuint vertex_array
        GLint color_location
        GLsizei index_count
        float color[4]
    void draw_repeated(const Mesh& mesh, int draws)
    void draw_alternating(const Mesh& mesh, int draws)


cdef Mesh floor_mesh(GLuint program, GLuint vertex_array, GLint color_location, GLsizei index_count,
                     color) except *:
    cdef Mesh mesh
    cdef int component
    mesh.program = program
    mesh.vertex_array = vertex_array
    mesh.color_location = color_location
    mesh.index_count = index_count
    for component in range(4):
        mesh.color[component] = color[component]
    return mesh


def repeated(GLuint program, GLuint vertex_array, GLint color_location, GLsizei index_count, color, int draws):
    """`draws` draws under the plain setup; ends with glFinish."""
    cdef Mesh mesh = floor_mesh(program, vertex_array, color_location, index_count, color)
    draw_repeated(mesh, draws)


def alternating(GLuint program, GLuint vertex_array, GLint color_location, GLsizei index_count, color,
                int draws):
    """`draws` draws, the plain and the layered setup taking turns; ends with glFinish."""
    cdef Mesh mesh = floor_mesh(program, vertex_array, color_location, index_count, color)
    draw_alternating(mesh, draws)
