from libcpp.vector cimport vector
from quallo.math_structs cimport float3
from quallo.vector3f cimport Vector3f
from velk.opengl.buffers.mesh_store cimport MeshStore

# Position-only vertex store: one packed float3 (12 bytes) per record, attribute (location, 3, GL_FLOAT,
# offset 0). len() is the record count.
cdef class PosMeshStore(MeshStore):
    cdef vector[float3] _vertices
    cpdef void add(self, Vector3f position) except *
    cpdef int get_stride_size(self)
