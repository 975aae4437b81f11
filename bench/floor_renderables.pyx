"""The plain C++ frame of tinted renderables (bench/floor/floor_renderables.*), callable from the
benchmarks, over the programs and vertex arrays that velk's renderables built."""
from libcpp.vector cimport vector

from velk.opengl.gl cimport GLint, GLsizei, GLuint


cdef extern from "floor_renderables.h" namespace "floor_renderables" nogil:
    cdef cppclass Object:
        GLuint program
        GLuint vertex_array
        GLint world_hi_location
        GLint world_lo_location
        GLint color_location
        GLint id_location
        GLsizei index_count
        double world[16]
        float color[4]
        float id
    void draw_frame(const Object* objects, int count, GLuint block_point, GLuint block_buffer, int draw_buffers)


cdef class Frame:
    """Frame(objects): `objects` a list of (program, vertex array name, index count, world matrix as
    16 doubles, colour as 4 floats, id), the program a velk Program."""
    cdef vector[Object] objects

    def __init__(self, objects):
        cdef Object record
        cdef int k
        for program, vertex_array, index_count, world, color, id in objects:
            record.program = program.gl_id
            record.vertex_array = vertex_array
            record.world_hi_location = program.uniforms["u_world_hi"].location
            record.world_lo_location = program.uniforms["u_world_lo"].location
            record.color_location = program.uniforms["u_color"].location
            record.id_location = program.uniforms["u_id"].location
            record.index_count = index_count
            for k in range(16):
                record.world[k] = world[k]
            for k in range(4):
                record.color[k] = color[k]
            record.id = id
            self.objects.push_back(record)

    def draw(self, GLuint block_point, GLuint block_buffer, int draw_buffers):
        """Draw every object once; ends with glFinish."""
        draw_frame(self.objects.data(), <int>self.objects.size(), block_point, block_buffer, draw_buffers)
