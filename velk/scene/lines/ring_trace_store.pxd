from quallo.math_structs cimport double_single3, float4
from quallo.transform cimport Transform
from quallo.vector3 cimport Vector3
from quallo.vector4f cimport Vector4f
from velk.opengl.buffers.index_buffer cimport IntIndexBuffer
from velk.opengl.buffers.mesh_store cimport MeshStore
from velk.opengl.buffers.record_array cimport RecordArray
from velk.opengl.buffers.vertex_array cimport VertexArray, VertexDescription
from velk.opengl.glsl.program cimport Program
from velk.opengl.pass_setup cimport PassSetup
from velk.opengl.raster_config.raster_config cimport RasterConfig

# One point of a ring line, 60 bytes, also its GPU layout: position hi (location 0) and lo (1),
# colour (2), outline colour (3), pick id (4).
cdef struct CyclicLineVertex:
    double_single3 _position
    float4 _color
    float4 _outline
    float _id

# A ring of `total_vertices` records mirrored in one GL buffer. Points are written at `cursor`, which
# moves down one slot per point and wraps; each write also sends the point to the next GPU slot, so the
# GPU ring read upwards from the newest slot holds the newest point twice and then the older ones.
cdef class CyclicLineMeshStore(MeshStore):
    cdef RecordArray _vertices
    cdef int cursor
    cdef int total_vertices
    cdef bint initialised
    # Records the GL buffer holds, as the last full upload made it.
    cdef int gpu_records
    cpdef void buffer_data(self) except *
    cpdef void add(self, Vector3 position, Vector4f color, Vector4f outline, float id) except *
    cpdef void add_vertex(self, CyclicLineVertex v) except *
    cpdef void buffer_sub_data(self) except *
    # Prints and swallows its errors: a failed upload leaves the store uninitialised.
    cdef void _initialize(self, double_single3 position)
    cpdef void reinitialize(self, Vector3 position) except *
    cpdef void resize(self, int total_vertices) except *
    cpdef int get_stride_size(self) except? -1
    cdef int write(self, const CyclicLineVertex* record) except -1
    cdef int fill_with_defaults(self, int total_vertices) except -1

# A trail: the newest `total_line_segments` segments of a line that grows one point at a time, drawn as
# one window of a doubled index list over the ring.
cdef class CyclicLine:
    cdef int total_line_segments
    cdef int total_vertices
    cdef int first
    cdef float _width
    cdef PassSetup pass_setup
    cdef RasterConfig raster_config
    cdef Program program
    cdef VertexArray vertex_array
    cdef VertexDescription vertex_description
    cdef CyclicLineMeshStore mesh_store
    cdef IntIndexBuffer index_buffer
    cpdef void add_to_line(self, Vector3 p, Vector4f color, Vector4f outline, float id) except *
    cpdef void reinitialize(self, Vector3 position) except *
    cpdef void resize(self, int total_line_segments) except *
    cpdef void draw(self, context, stage_setup, Transform transform) except *
    cdef int set_length(self, int total_line_segments) except -1
