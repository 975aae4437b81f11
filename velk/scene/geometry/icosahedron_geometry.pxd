from quallo.vector3 cimport Vector3
from velk.opengl.buffers.index_buffer cimport IntIndexBuffer
from velk.opengl.buffers.mesh_store cimport MeshStore
from velk.opengl.buffers.record_array cimport RecordArray
from velk.opengl.buffers.vertex_array cimport VertexArray, VertexDescription
from velk.scene.geometry.mesh_frame cimport PositionVertex

ctypedef PositionVertex IcosahedronVertex

cdef class IcosahedronMeshStore(MeshStore):
    cdef RecordArray _vertices
    cpdef void buffer_data(self) except *
    cpdef add(self, Vector3 position)
    cpdef int get_stride_size(self) except? -1

# A regular icosahedron inscribed in the unit sphere around the origin, each face split `subdivisions`
# times into four by its edge midpoints, which are pushed out onto the sphere. Vertices are shared.
# Every face is listed as (A, B, C), clockwise seen from outside, then as the empty triangle (B, C, C):
# drawn as GL_LINES the six indices are the edges A-B and C-B, and the corners are turned so that the
# edge C-A left out is one that the neighbouring face draws. Every edge of the mesh shows.
cdef class IcosahedronGeometry:
    cdef VertexArray vertex_array
    cdef VertexDescription vertex_description
    cdef readonly IcosahedronMeshStore mesh_store
    cdef readonly IntIndexBuffer indexbuffer
    cdef readonly int subdivisions
    cdef int midpoint(self, int a, int b, dict midpoints) except -1
    cdef int add_face(self, int a, int b, int c, int depth, dict midpoints, list faces) except -1
