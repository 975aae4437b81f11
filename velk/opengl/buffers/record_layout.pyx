"""Vertex record layouts measured from the record struct itself."""
cimport cython

from quallo.math_structs cimport double_single3, float3
from velk.opengl.buffers.vertex_array cimport VertexAttribute
from velk.opengl.glconst cimport GL_FLOAT


@cython.auto_pickle(False)
cdef class RecordLayout:
    """RecordLayout(record_size): the float attributes of one vertex record, in location order."""

    def __cinit__(self, Py_ssize_t record_size):
        if record_size <= 0:
            raise ValueError("a vertex record needs a positive size, not %d" % record_size)
        self.record_size = record_size

    cdef int add(self, const void* record, const void* field, size_t size) except -1:
        cdef Py_ssize_t offset = <const char*>field - <const char*>record
        if self.sealed:
            raise RuntimeError("the record layout is sealed")
        if size % sizeof(float) != 0 or not 1 <= size // sizeof(float) <= 4:
            raise ValueError("a vertex attribute holds 1 to 4 floats, not %d bytes" % size)
        if offset < 0 or offset + <Py_ssize_t>size > self.record_size:
            raise ValueError("a field of %d bytes at byte %d lies outside the %d-byte record"
                             % (size, offset, self.record_size))
        self.attributes.push_back(FloatAttribute(<GLuint>self.attributes.size(),
                                                 <GLint>(size // sizeof(float)), offset))
        return 0

    cdef int add_double_single(self, const void* record, const void* field) except -1:
        cdef const double_single3* pair = <const double_single3*>field
        self.add(record, &pair.hi, sizeof(float3))
        return self.add(record, &pair.lo, sizeof(float3))

    cdef int seal(self) except -1:
        cdef Py_ssize_t end = 0
        cdef FloatAttribute attribute
        for attribute in self.attributes:
            if attribute.byte_offset != end:
                raise ValueError("vertex attribute %d starts at byte %d, where byte %d was expected"
                                 % (attribute.location, attribute.byte_offset, end))
            end += attribute.components * <Py_ssize_t>sizeof(float)
        if end != self.record_size:
            raise ValueError("the vertex attributes end at byte %d of a %d-byte record" % (end, self.record_size))
        self.sealed = True
        return 0

    cdef VertexDescription describe(self, MeshStore store):
        if not self.sealed:
            raise RuntimeError("a record layout is sealed before it describes a store")
        cdef VertexDescription description = VertexDescription()
        cdef FloatAttribute attribute
        for attribute in self.attributes:
            description.add_attribute(VertexAttribute(store, attribute.location, attribute.components,
                                                      GL_FLOAT, False, attribute.byte_offset))
        return description

    def table(self):
        """RecordLayout.table(self): (location, components, byte offset) of each attribute, in order."""
        return [(attribute.location, attribute.components, attribute.byte_offset)
                for attribute in self.attributes]
