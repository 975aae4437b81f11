from quallo.vector3 cimport Vector3
from velk.opengl.buffers.index_buffer cimport IntIndexBuffer
from velk.opengl.buffers.mesh_store cimport MeshStore
from velk.opengl.buffers.record_array cimport RecordArray
from velk.opengl.buffers.vertex_array cimport VertexArray, VertexDescription
from velk.scene.geometry.mesh_frame cimport PositionVertex

ctypedef PositionVertex FrustumVertex

cdef class FrustumMeshStore(MeshStore):
    cdef RecordArray _vertices
    cpdef void buffer_data(self) except *
    cpdef add(self, Vector3 position)
    cpdef int get_stride_size(self) except? -1

# A view frustum with its apex at the origin, opening along +z: six quads, 24 records, 36 indices,
# counter-clockwise seen from inside.
cdef class ViewPyramidMesh:
    cdef VertexArray vertex_array
    cdef VertexDescription vertex_description
    cdef readonly FrustumMeshStore mesh_store
    cdef readonly IntIndexBuffer indexbuffer
    cdef double left
    cdef double right
    cdef double bottom
    cdef double top
    cdef double near
    cdef double far
    cdef int vertex_count
    cdef int index_count
    cpdef void add_vertices(self, Vector3 v0, Vector3 v1, Vector3 v2, Vector3 v3)
    cpdef void add_single(self, Vector3 v0, Vector3 v1, Vector3 v2)
