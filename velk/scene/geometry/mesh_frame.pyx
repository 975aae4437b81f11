"""What the geometry objects share: the position-only record, uploads, index patterns and wiring.

Five meshes (the sweep volume, the view pyramid, the graticule, the flat sheet and the icosahedron)
keep the same 24-byte record (a double position split into a high and a low float triple), each in a
store class of its own module; those classes are thin, their work is done here. The crowned orb keeps
a record of its own but shares the uploads and the wiring.
"""
from velk.opengl.gl cimport glBufferData
from velk.opengl.gl_errors cimport check_gl
from velk.opengl.glconst cimport GL_ARRAY_BUFFER, GL_STATIC_DRAW


cdef PositionVertex _position_probe
cdef RecordLayout POSITION_LAYOUT = RecordLayout(sizeof(PositionVertex))
POSITION_LAYOUT.add_double_single(&_position_probe, &_position_probe._position)
POSITION_LAYOUT.seal()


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


cdef VertexDescription upload_and_describe(MeshStore store, IntIndexBuffer indices, RecordLayout layout):
    store.buffer_data()
    indices.buffer_data()
    return layout.describe(store)


cdef VertexDescription upload_and_describe_positions(MeshStore store, IntIndexBuffer indices):
    return upload_and_describe(store, indices, POSITION_LAYOUT)
