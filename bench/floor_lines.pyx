"""The plain C++ line batches (bench/floor/floor_lines.*), callable from the benchmarks.

They draw with the programs velk's line batches built and the stage setup's scene block, from their
own vertex arrays and buffers, so both sides run the same shaders over the same records.
"""
from libcpp.vector cimport vector

from velk.opengl.buffers.param_store cimport ParamStore
from velk.opengl.gl cimport GLint, GLuint, glFinish
from velk.opengl.glsl.program cimport Program as VelkProgram


cdef extern from "floor_lines.h" namespace "floor_lines" nogil:
    cdef struct Float4:
        float x, y, z, w
    cdef struct Program:
        GLuint program
        GLuint block_binding
        GLuint block_buffer
        GLint float_location
        float float_value
    cdef cppclass TraceBatch:
        TraceBatch() except +
        void begin_frames(const Program& program)
        void frame(const double* xyz, int count, int per_line, const Float4& color, const Float4& outline,
                   float time, float width, float id, bint draw) except +
    cdef cppclass Ring:
        Ring(int segments) except +
        void begin_frames(const Program& program, GLint world_high, GLint world_low)
        void add(const double* xyz, const Float4& color, const Float4& outline, float id)
        void draw()


cdef Program floor_program(VelkProgram program, ParamStore stage_block, str uniform, float value) except *:
    cdef Program result
    result.program = program.gl_id
    result.block_binding = program.uniform_blocks["StageSetupBlock"].binding
    result.block_buffer = stage_block.gl_id
    result.float_location = program.uniforms[uniform].location
    result.float_value = value
    return result


cdef Float4 float4(values) except *:
    return Float4(values[0], values[1], values[2], values[3])


cdef vector[double] coordinates(points) except *:
    cdef vector[double] xyz
    for x, y, z in points:
        xyz.push_back(x)
        xyz.push_back(y)
        xyz.push_back(z)
    return xyz


cdef class TraceFrames:
    """`frames(n, draw)`: n frames of the timed trace set's points ((x, y, z) tuples, as polylines of
    `per_line` points) packed, uploaded and, with `draw`, drawn; ends with glFinish."""
    cdef TraceBatch* batch
    cdef Program program
    cdef vector[double] xyz
    cdef int per_line
    cdef Float4 color, outline
    cdef float width, id

    def __cinit__(self, VelkProgram program not None, ParamStore stage_block not None, points, int per_line,
                  color, outline, float width, float id):
        self.program = floor_program(program, stage_block, "u_time_offset", 0.0)
        self.xyz = coordinates(points)
        self.per_line, self.width, self.id = per_line, width, id
        self.color, self.outline = float4(color), float4(outline)
        self.batch = new TraceBatch()

    def __dealloc__(self):
        del self.batch

    def frames(self, int count, bint draw=True):
        self.batch.begin_frames(self.program)
        for _ in range(count):
            self.batch.frame(self.xyz.data(), <int>(self.xyz.size() // 3), self.per_line, self.color,
                             self.outline, 0.0, self.width, self.id, draw)
        glFinish()


cdef class RingFrames:
    """`frames(points)`: one frame per point ((x, y, z) tuples in a flat list of doubles, from
    `first_point`): the point added to the ring, then the trail drawn; ends with glFinish."""
    cdef Ring* ring
    cdef Program program
    cdef GLint world_high, world_low
    cdef vector[double] xyz
    cdef Float4 color, outline
    cdef float id

    def __cinit__(self, VelkProgram program not None, ParamStore stage_block not None, int segments, float width,
                  points, color, outline, float id):
        self.program = floor_program(program, stage_block, "u_outline_distance", width)
        self.world_high = program.uniforms["u_world_hi"].location
        self.world_low = program.uniforms["u_world_lo"].location
        self.xyz = coordinates(points)
        self.color, self.outline, self.id = float4(color), float4(outline), id
        self.ring = new Ring(segments)

    def __dealloc__(self):
        del self.ring

    def frames(self, int first_point, int count):
        cdef int i
        self.ring.begin_frames(self.program, self.world_high, self.world_low)
        for i in range(first_point, first_point + count):
            self.ring.add(&self.xyz[3 * (i % (self.xyz.size() // 3))], self.color, self.outline, self.id)
            self.ring.draw()
        glFinish()
