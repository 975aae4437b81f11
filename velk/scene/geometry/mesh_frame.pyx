"""What the geometry objects share: the position-only record, uploads, index patterns and wiring.

Four meshes keep the same 24-byte record (a double position split into a high and a low float triple),
each in a store class of its own module; those classes are thin, their work is done here.
"""
from velk.opengl.buffers.vertex_array cimport VertexAttribute
from velk.opengl.gl cimport glBufferData
from velk.opengl.gl_errors cimport check_gl
from velk.opengl.glconst cimport GL_ARRAY_BUFFER, GL_FLOAT, GL_STATIC_DRAW


cdef FloatAttribute POSITION_ATTRIBUTES[2]
POSITION_ATTRIBUTES[0] = FloatAttribute(0, 3, 0)
POSITION_ATTRIBUTES[1] = FloatAttribute(1, 3, 12)


cdef int upload_records(MeshStore store, RecordArray records) except -1:
    store.bind()
    glBufferData(GL_ARRAY_BUFFER, records.nbytes(), records.data(), GL_STATIC_DRAW)
    store.unbind()
    check_gl("%s.buffer_data (%d records)" % (type(store).__name__, records.count))
    return 0


cdef list position_mappings(RecordArray records):
    cdef PositionVertex* vertices = <PositionVertex*>records.data()
    return [vertices[i] for i in range(records.count)]


cdef int add_quad_indices(IntIndexBuffer indices, int first) except -1:
    indices.add(first)
    indices.add(first + 1)
    indices.add(first + 2)
    indices.add(first + 1)
    indices.add(first + 3)
    indices.add(first + 2)
    return 0


cdef int add_triangle_indices(IntIndexBuffer indices, int first) except -1:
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
