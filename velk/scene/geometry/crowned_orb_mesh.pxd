from quallo.math_structs cimport double_single3, float2, float3
from quallo.vector3 cimport Vector3
from velk.opengl.buffers.index_buffer cimport IntIndexBuffer
from velk.opengl.buffers.mesh_store cimport MeshStore
from velk.opengl.buffers.record_array cimport RecordArray
from velk.opengl.buffers.vertex_array cimport VertexArray, VertexDescription

# Vertex record and GPU layout, 44 bytes: position hi (location 0, offset 0), lo (1, 12), unit normal
# (2, 24), equirectangular texture coordinate u, v (3, 36).
cdef struct CrownedOrbVertex:
    double_single3 _position
    float3 _normal
    float2 _texture_coord

cdef class CrownedOrbMeshStore(MeshStore):
    cdef RecordArray _vertices
    cpdef void buffer_data(self) except *
    cdef int add(self, CrownedOrbVertex record) except -1
    cpdef int get_stride_size(self) except? -1
    cpdef int get_last_index(self)

# An ellipsoid of revolution about z, each hemisphere four quadrants of a recursively split polar cap
# above a latitude/longitude grid that ends at the equator; equal vertices are shared.
cdef class CrownedOrbMesh:
    cdef VertexArray vertex_array
    cdef VertexDescription vertex_description
    cdef readonly CrownedOrbMeshStore mesh_store
    cdef readonly IntIndexBuffer indexbuffer
    cdef double radius
    cdef double ecc
    cdef double ecc_squared
    cdef int depth
    cdef double cap_rows
    cdef double last_cap_step
    cdef int first_grid_row
    cdef double cap_fraction
    cdef int grid_rows
    cdef int add_quadrant(self, double lon0, double lon1, double pole, dict vertex_data) except -1
    cdef int add_quad(self, double lon0, int row, int column, double pole, dict vertex_data) except -1
    cdef int add_vector(self, Vector3 point, dict vertex_data)
    cdef int convert(self, Vector3 point, dict vertex_data)
    cpdef void create_geometry(self)
    cpdef void split(self, Vector3 v1, Vector3 v2, int depth, dict vertex_data)
