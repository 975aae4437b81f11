from quallo.vector3 cimport Vector3
from velk.opengl.buffers.index_buffer cimport IntIndexBuffer
from velk.opengl.buffers.mesh_store cimport MeshStore
from velk.opengl.buffers.record_array cimport RecordArray
from velk.opengl.buffers.vertex_array cimport VertexArray, VertexDescription
from velk.scene.geometry.mesh_frame cimport PositionVertex

ctypedef PositionVertex ConeVertex

cdef class ConeMeshStore(MeshStore):
    cdef RecordArray _vertices
    cpdef void buffer_data(self) except *
    cpdef add(self, Vector3 position)
    cpdef int get_stride_size(self) except? -1

# The closed surface between two azimuth limits, two elevation limits and two ranges around the origin,
# y up; rounded (spherical range caps) or flat (every vertex at one range in one horizontal plane).
cdef class SweepVolumeMesh:
    cdef VertexArray vertex_array
    cdef VertexDescription vertex_description
    cdef readonly ConeMeshStore mesh_store
    cdef readonly IntIndexBuffer indexbuffer
    cdef double az_min
    cdef double az_max
    cdef double el_min
    cdef double el_max
    cdef double near_range
    cdef double far_range
    cdef int az_precision
    cdef int el_precision
    cdef int vertex_count
    cdef int index_count
    cdef bint is_rounded
    # Set by an emitter whose own step failed, for the builder that called it.
    cdef bint step_failed
    cpdef void build_x_faces(self)
    cpdef void build_y_faces(self)
    cpdef void build_z_faces(self)
    cpdef void build_x_flat_faces(self)
    cpdef void build_y_flat_faces(self)
    cpdef void build_z_flat_faces(self)
    cpdef void add_vertices(self, Vector3 v0, Vector3 v1, Vector3 v2, Vector3 v3)
    cpdef void add_single(self, Vector3 v0, Vector3 v1, Vector3 v2)
