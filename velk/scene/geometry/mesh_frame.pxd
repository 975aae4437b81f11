from quallo.math_structs cimport double_single3
from velk.opengl.buffers.index_buffer cimport IntIndexBuffer
from velk.opengl.buffers.mesh_store cimport MeshStore
from velk.opengl.buffers.record_array cimport RecordArray
from velk.opengl.buffers.record_layout cimport RecordLayout
from velk.opengl.buffers.vertex_array cimport VertexDescription
from velk.opengl.gl cimport GLuint

# Pieces every geometry object of this package shares: the 24-byte position-only record, the upload of
# a store's records, the index patterns of the emitters, and the wiring of a store's records into a
# vertex description. Each mesh module declares its own store class over them (ConeMeshStore, ...).

# Position-only vertex record, also the GPU layout: hi.xyz at location 0 (offset 0), lo.xyz at location 1
# (offset 12), stride 24. Each mesh module names it after its mesh (ConeVertex, FrustumVertex, ...).
cdef struct PositionVertex:
    double_single3 _position

# The body of every geometry store's buffer_data: bind() through the store's table, one glBufferData of
# all records (GL_STATIC_DRAW; zero bytes from NULL when there are none), unbind() through the table.
cdef int upload_records(MeshStore store, RecordArray records) except -1
# `vertices` of a position-only store: a new list with one mapping per record.
cdef list position_mappings(RecordArray records)

# The indices of the quad (n, n+1, n+2), (n+1, n+3, n+2) or of the triangle (n, n+1, n+2) whose records
# start at n = `first`.
cdef int add_quad_indices(IntIndexBuffer indices, int first) except -1
cdef int add_triangle_indices(IntIndexBuffer indices, int first) except -1


# The same patterns written into room already made (IntIndexBuffer.extend); each returns the address
# after what it wrote.
cdef inline GLuint* put_quad_indices(GLuint* index, GLuint first) nogil:
    index[0] = first
    index[1] = first + 1
    index[2] = first + 2
    index[3] = first + 1
    index[4] = first + 3
    index[5] = first + 2
    return index + 6


cdef inline GLuint* put_triangle_indices(GLuint* index, GLuint first) nogil:
    index[0] = first
    index[1] = first + 1
    index[2] = first + 2
    return index + 3

# The common end of every geometry constructor: upload the store, then the index buffer, and describe
# the record's attributes (in location order) over the store.
cdef VertexDescription upload_and_describe(MeshStore store, IntIndexBuffer indices, RecordLayout layout)
cdef VertexDescription upload_and_describe_positions(MeshStore store, IntIndexBuffer indices)
