from libcpp.vector cimport vector

from velk.opengl.buffers.mesh_store cimport MeshStore
from velk.opengl.buffers.vertex_array cimport VertexDescription
from velk.opengl.gl cimport GLint, GLuint

# One float vertex attribute of a record: (location, components, byte offset), GL_FLOAT, not normalised.
cdef struct FloatAttribute:
    GLuint location
    GLint components
    Py_ssize_t byte_offset

# The attribute layout of one vertex record whose fields are groups of 32-bit floats, written once:
# a module declares its record struct, keeps one value of it as a probe, and adds the probe's fields in
# location order (locations count from 0). Each field's byte offset and component count are measured
# from the probe itself, so the struct is the only place where the layout is written.
#
#     cdef SpriteVertex _probe
#     cdef RecordLayout SPRITE_LAYOUT = RecordLayout(sizeof(SpriteVertex))
#     SPRITE_LAYOUT.add(&_probe, &_probe._pos_min, sizeof(_probe._pos_min))
#     ...
#     SPRITE_LAYOUT.seal()
#
# seal() checks that the attributes tile the record without gap or overlap, so a field left out or
# added twice fails at import rather than drawing garbage.
cdef class RecordLayout:
    cdef readonly Py_ssize_t record_size
    cdef vector[FloatAttribute] attributes
    cdef bint sealed
    # The next location reads the field at `field` (of `size` bytes, 1 to 4 floats) of `record`.
    cdef int add(self, const void* record, const void* field, size_t size) except -1
    # A double_single3 field: its `hi` triple at the next location, its `lo` triple at the one after.
    cdef int add_double_single(self, const void* record, const void* field) except -1
    cdef int seal(self) except -1
    # A new VertexDescription over `store` with one VertexAttribute per field, in location order.
    cdef VertexDescription describe(self, MeshStore store)
