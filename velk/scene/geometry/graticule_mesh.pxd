from quallo.vector3 cimport Vector3
from velk.opengl.buffers.index_buffer cimport IntIndexBuffer
from velk.opengl.buffers.mesh_store cimport MeshStore
from velk.opengl.buffers.record_array cimport RecordArray
from velk.opengl.buffers.vertex_array cimport VertexArray, VertexDescription
from velk.scene.geometry.mesh_frame cimport PositionVertex

ctypedef PositionVertex GraticuleVertex

cdef class GraticuleMeshStore(MeshStore):
    cdef RecordArray _vertices
    cpdef void buffer_data(self) except *
    cpdef add(self, Vector3 position)
    cpdef int get_stride_size(self) except? -1

# A one-degree latitude/longitude lattice on an ellipsoid centred at the origin, z along the polar axis:
# 181 x 361 records (south pole row first, the 180-degree meridian twice), 388,800 indices.
cdef class GraticuleMesh:
    cdef VertexArray vertex_array
    cdef VertexDescription vertex_description
    cdef readonly GraticuleMeshStore mesh_store
    cdef readonly IntIndexBuffer indexbuffer
    cpdef void create_geometry(self, double ecc, double radius)
