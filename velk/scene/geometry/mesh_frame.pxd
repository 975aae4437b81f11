from quallo.math_structs cimport double_single3
from quallo.vector3 cimport Vector3
from velk.opengl.buffers.index_buffer cimport IntIndexBuffer
from velk.opengl.buffers.mesh_store cimport MeshStore
from velk.opengl.buffers.record_array cimport RecordArray
from velk.opengl.buffers.vertex_array cimport VertexDescription
from velk.opengl.gl cimport GLint, GLuint

# Pieces every geometry object of this package shares: the 24-byte position-only record and its store,
# the quad and triangle emitters, and the wiring of a store's records into a vertex description.

# A new Vector3 without going through its Python constructor: the builders make one per corner.
cdef inline Vector3 new_vector3(double x, double y, double z):
    cdef Vector3 vector = Vector3.__new__(Vector3)
    vector.x = x
    vector.y = y
    vector.z = z
    return vector

# Position-only vertex record, also the GPU layout: hi.xyz at location 0 (offset 0), lo.xyz at location 1
# (offset 12), stride 24. Each mesh module names it after its mesh (ConeVertex, FrustumVertex, ...).
cdef struct PositionVertex:
    double_single3 _position

# The position-only store family: every mesh module derives its own named store from this one, adding
# nothing. Slots: bind, unbind, buffer_data, add, get_stride_size.
cdef class PositionMeshStore(MeshStore):
    cdef RecordArray _vertices
    cpdef void buffer_data(self) except *
    cpdef add(self, Vector3 position)
    cpdef int get_stride_size(self) except? -1

# One float vertex attribute of a record: (location, components, byte offset), GL_FLOAT, not normalised.
cdef struct FloatAttribute:
    GLuint location
    GLint components
    Py_ssize_t byte_offset

# Append the quad (v0, v1, v2), (v1, v3, v2) or the triangle (v0, v1, v2) as new records numbered from
# `first`. Records and indices appended before an error stay.
cdef int emit_quad(PositionMeshStore store, IntIndexBuffer indices, int first,
                   Vector3 v0, Vector3 v1, Vector3 v2, Vector3 v3) except -1
cdef int emit_triangle(PositionMeshStore store, IntIndexBuffer indices, int first,
                       Vector3 v0, Vector3 v1, Vector3 v2) except -1

# The common end of every geometry constructor: upload the store, then the index buffer, and describe
# the record's attributes (in location order) over the store.
cdef VertexDescription upload_and_describe(MeshStore store, IntIndexBuffer indices,
                                           const FloatAttribute* attributes, int count)
cdef VertexDescription upload_and_describe_positions(MeshStore store, IntIndexBuffer indices)
