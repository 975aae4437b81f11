from quallo.math_structs cimport double_single3, float4
from quallo.vector3 cimport Vector3
from quallo.vector4f cimport Vector4f
from velk.opengl.buffers.mesh_store cimport MeshStore
from velk.opengl.buffers.record_array cimport RecordArray
from velk.opengl.buffers.vertex_array cimport VertexArray, VertexDescription
from velk.opengl.glsl.program cimport Program
from velk.opengl.pass_setup cimport PassSetup
from velk.opengl.raster_config.raster_config cimport RasterConfig

# One point of a time-animated polyline, 72 bytes, also its GPU layout: position hi (location 0) and lo
# (1), colour (2), outline colour (3), end type (4: -1 first point, 0 inner, +1 last), time (5),
# width in pixels (6), pick id (7).
cdef struct AnimatedLineVertex:
    double_single3 _position
    float4 _color
    float4 _outline
    float _endtype
    float _time
    float _width
    float _id

# One frame's points between a begin and an end sentinel, uploaded whole with one glBufferData.
# `_vertices` only grows; `count` records of it make the current batch and `count` is where the next
# record goes.
cdef class DynamicAnimatedLineMeshStore(MeshStore):
    cdef RecordArray _vertices
    cdef int count
    cdef AnimatedLineVertex begin_sentinel
    cdef AnimatedLineVertex end_sentinel
    cpdef void buffer_data(self) except *
    cpdef void add(self, Vector3 position, Vector4f color, Vector4f outline, float endtype, float time,
                   float width=*, float id=*) except *
    cpdef void add_vertex(self, AnimatedLineVertex v) except *
    cpdef void flush(self) except *
    cpdef int get_stride_size(self) except? -1
    cdef AnimatedLineVertex* next_slot(self) except NULL

# Immediate-mode polylines: points collected during a frame, drawn by one draw call as a line strip
# with adjacency and forgotten.
cdef class TimedTraceSet:
    cdef PassSetup pass_setup
    cdef RasterConfig raster_config
    cdef Program program
    cdef VertexArray vertex_array
    cdef VertexDescription vertex_description
    cdef DynamicAnimatedLineMeshStore mesh_store
    cdef float _time_offset
    # A begin_line() has not yet been closed by end_line(); an end_line() needs one.
    cdef bint line_open
    cpdef void add_line(self, Vector3 p1, Vector3 p2, Vector4f color, Vector4f outline, float time,
                        float width=*, float id=*) except *
    cpdef void begin_line(self, Vector3 p, Vector4f color, Vector4f outline, float time, float width=*,
                          float id=*) except *
    cpdef void add_to_line(self, Vector3 p, Vector4f color, Vector4f outline, float time, float width=*,
                           float id=*) except *
    cpdef void end_line(self, Vector3 p, Vector4f color, Vector4f outline, float time, float width=*,
                        float id=*) except *
    cpdef void draw(self, context, stage_setup) except *
