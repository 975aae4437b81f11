# cython: allow_none_for_extension_args=False
"""What the geometry objects share: the position-only record and store, the emitters, the wiring.

Four meshes keep the same 24-byte record (a double position split into a high and a low float triple)
in a store class of their own; all four derive from `PositionMeshStore` and differ only in name.
"""
cimport cython

from quallo.ds_math cimport to_double_single3
from velk.opengl.buffers.vertex_array cimport VertexAttribute
from velk.opengl.gl cimport glBufferData
from velk.opengl.glconst cimport GL_ARRAY_BUFFER, GL_FLOAT, GL_STATIC_DRAW


cdef FloatAttribute POSITION_ATTRIBUTES[2]
POSITION_ATTRIBUTES[0] = FloatAttribute(0, 3, 0)
POSITION_ATTRIBUTES[1] = FloatAttribute(1, 3, 12)


@cython.auto_pickle(False)
@cython.no_gc
cdef class PositionMeshStore(MeshStore):
    """Vertex store of 24-byte position-only records (high and low float parts of a double position)."""

    def __cinit__(self, *args, **kwargs):
        self._vertices = RecordArray(sizeof(PositionVertex))

    cpdef void buffer_data(self) except *:
        """Upload every record, replacing the GL buffer's contents."""
        self.bind()
        glBufferData(GL_ARRAY_BUFFER, self._vertices.nbytes(), self._vertices.data(), GL_STATIC_DRAW)
        self.unbind()

    cpdef add(self, Vector3 position):
        """Append the record of one double-precision position."""
        cdef PositionVertex record
        record._position = to_double_single3(position)
        self._vertices.push(&record)

    cpdef int get_stride_size(self) except? -1:
        """Bytes per record: 24."""
        return sizeof(PositionVertex)

    @property
    def vertices(self):
        """A new list of the records as mappings, in record order."""
        cdef PositionVertex* records = <PositionVertex*>self._vertices.data()
        return [records[i] for i in range(self._vertices.count)]

    @property
    def raw(self):
        """The records themselves as a flat float view (hi.x, hi.y, hi.z, lo.x, lo.y, lo.z per record)."""
        return self._vertices.float_view()


cdef int emit_quad(PositionMeshStore store, IntIndexBuffer indices, int first,
                   Vector3 v0, Vector3 v1, Vector3 v2, Vector3 v3) except -1:
    store.add(v0)
    store.add(v1)
    store.add(v2)
    store.add(v3)
    indices.add(first)
    indices.add(first + 1)
    indices.add(first + 2)
    indices.add(first + 1)
    indices.add(first + 3)
    indices.add(first + 2)
    return 0


cdef int emit_triangle(PositionMeshStore store, IntIndexBuffer indices, int first,
                       Vector3 v0, Vector3 v1, Vector3 v2) except -1:
    store.add(v0)
    store.add(v1)
    store.add(v2)
    indices.add(first)
    indices.add(first + 1)
    indices.add(first + 2)
    return 0


cdef VertexDescription upload_and_describe(MeshStore store, IntIndexBuffer indices,
                                           const FloatAttribute* attributes, int count):
    store.buffer_data()
    indices.buffer_data()
    cdef VertexDescription description = VertexDescription()
    cdef int i
    for i in range(count):
        description.add_attribute(VertexAttribute(store, attributes[i].location, attributes[i].components,
                                                  GL_FLOAT, False, attributes[i].byte_offset))
    return description


cdef VertexDescription upload_and_describe_positions(MeshStore store, IntIndexBuffer indices):
    return upload_and_describe(store, indices, POSITION_ATTRIBUTES, 2)
