from velk.opengl.buffers.index_buffer cimport IntIndexBuffer
from velk.opengl.buffers.vertex_array cimport VertexArray, VertexDescription
from velk.scene.geometry.mesh_frame cimport PositionMeshStore, PositionVertex

ctypedef PositionVertex GraticuleVertex

cdef class GraticuleMeshStore(PositionMeshStore):
    pass

# A one-degree latitude/longitude lattice on an ellipsoid centred at the origin, z along the polar axis:
# 181 x 361 records (south pole row first, the 180-degree meridian twice), 388,800 indices.
cdef class GraticuleMesh:
    cdef VertexArray vertex_array
    cdef VertexDescription vertex_description
    cdef readonly GraticuleMeshStore mesh_store
    cdef readonly IntIndexBuffer indexbuffer
    cpdef void create_geometry(self, double ecc, double radius)
