"""The plain C++ draw loops (bench/floor/floor_draws.*), callable from the benchmarks.

They take the GL names of a program, its colour uniform and an indexed vertex array that velk made,
so both sides draw with the very same objects.
"""
from quallo.vector4f cimport Vector4f
from velk.opengl.gl cimport GLenum, GLint, GLsizei, GLuint


cdef extern from "floor_draws.h" namespace "floor_draws" nogil:
    cdef cppclass Mesh:
        GLuint program
        GLuint vertex_array
        GLint color_location
        GLsizei index_count
        float color[4]
    void draw_repeated(const Mesh& mesh, int draws)
    void draw_alternating(const Mesh& mesh, int draws)
    void begin(const Mesh& mesh)
    void set_color(const Mesh& mesh, const float color[4])
    void bind_and_draw(const Mesh& mesh)
    void unbind()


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


cdef class ThinCalls:
    """The floor's GL calls behind methods as thin as a Python host could call: what a draw loop in
    Python costs without velk, the interpreter's share of velk's Python loop."""
    cdef Mesh mesh

    def __cinit__(self, GLuint program, GLuint vertex_array, GLint color_location, GLsizei index_count, color):
        self.mesh = floor_mesh(program, vertex_array, color_location, index_count, color)

    def begin(self):
        begin(self.mesh)

    def set_color(self, Vector4f color not None):
        set_color(self.mesh, <const float*>&color.data)

    def draw(self, GLenum primitive, int count, setup):
        """Draws the mesh (the primitive and count are taken as velk's draw takes them)."""
        bind_and_draw(self.mesh)

    def unbind(self):
        unbind()
