# cython: allow_none_for_extension_args=False
"""Trails: a ring of line points that uploads one point at a time, and the line that draws its newest part.

The ring store writes each new point one slot below the previous one and sends it to the GPU twice,
into its own slot and the slot above; the ring line draws N = Q + 3 consecutive slots from the newest
point upwards, wrapping, through a doubled index list, so moving the line's start costs nothing but a
new first index. The geometry stage widens the Q segments on screen (see poly_line/wide_segment_gs.glsl);
segments of no length, which is what the slots the line has not reached yet make, and segments touching
a point whose position is not finite draw nothing, so a NaN point is drawn as a break in the trail.
"""
cimport cython
from libc.limits cimport INT_MAX
from libc.string cimport memcpy, memset

from quallo.arguments cimport refuse_none
from quallo.ds_math cimport to_double_single3
from velk.opengl.buffers.record_layout cimport RecordLayout
from velk.opengl.context cimport Context
from velk.opengl.gl cimport glBufferData, glBufferSubData
from velk.opengl.gl_errors cimport check_gl
from velk.opengl.glconst cimport GL_ARRAY_BUFFER, GL_LINE_STRIP_ADJACENCY, GL_ONE, GL_STATIC_DRAW, GL_ZERO
from velk.scene.draw_steps cimport bind_stage_setup, set_uniform_floats, set_world_matrix, unbind_vertex_array
from velk.scene.lines.line_raster cimport blended_line_config

# The shaders include the stage setup's block text, which that module registers when imported.
import velk.opengl.stage_setup  # noqa: F401

# A ring line adds three slots to its segments: the newest point twice and the trailing neighbour.
cdef int EXTRA_SLOTS = 3


cdef int check_capacity(long long total_vertices) except -1:
    if not 1 <= total_vertices <= INT_MAX:
        raise ValueError("a ring holds 1 to %d records, not %d" % (INT_MAX, total_vertices))
    return 0


@cython.auto_pickle(False)
@cython.no_gc
cdef class CyclicLineMeshStore(MeshStore):
    """A fixed ring of 60-byte line points mirrored in one GL buffer, written one point at a time
    downwards from the top slot. The first point written after construction or resize() moves every
    slot's position onto itself and uploads the whole ring; after that a point costs two 60-byte
    uploads. A capacity below 1 is refused."""

    def __cinit__(self, int total_vertices):
        check_capacity(total_vertices)
        self._vertices = RecordArray(sizeof(CyclicLineVertex))
        self.fill_with_defaults(total_vertices)

    cdef int fill_with_defaults(self, int total_vertices) except -1:
        # Storage first: a failed allocation leaves the ring as it was.
        self._vertices.reserve(total_vertices)
        cdef CyclicLineVertex record
        memset(&record, 0, sizeof(record))
        record._position = to_double_single3(Vector3())
        self._vertices.clear()
        cdef int i
        for i in range(total_vertices):
            self._vertices.push(&record)
        self.cursor = total_vertices - 1
        self.total_vertices = total_vertices
        self.initialised = False
        return 0

    cpdef void buffer_data(self) except *:
        self.bind()
        glBufferData(GL_ARRAY_BUFFER, <Py_ssize_t>self.total_vertices * sizeof(CyclicLineVertex),
                     self._vertices.data(), GL_STATIC_DRAW)
        self.unbind()
        # The whole ring, made once per length: the one upload here that can run out of room.
        check_gl("CyclicLineMeshStore.buffer_data (%d records)" % self.total_vertices)
        self.gpu_records = self.total_vertices

    cpdef void add(self, Vector3 position, Vector4f color, Vector4f outline, float id) except *:
        refuse_none(position, "position", Vector3)
        refuse_none(color, "color", Vector4f)
        refuse_none(outline, "outline", Vector4f)
        cdef CyclicLineVertex record
        record._position = to_double_single3(position)
        record._color = color.data
        record._outline = outline.data
        record._id = id
        self.write(&record)

    cpdef void add_vertex(self, CyclicLineVertex v) except *:
        self.write(&v)

    cpdef void buffer_sub_data(self) except *:
        cdef CyclicLineVertex* record = <CyclicLineVertex*>self._vertices.data() + self.cursor
        cdef int above = 0 if self.cursor == self.total_vertices - 1 else self.cursor + 1
        if self.cursor >= self.gpu_records or above >= self.gpu_records:
            # Only a failed full upload leaves the GL buffer short of the ring.
            raise RuntimeError("cannot send slot %d: the GL buffer holds %d records of the ring's %d"
                               % (self.cursor, self.gpu_records, self.total_vertices))
        self.bind()
        glBufferSubData(GL_ARRAY_BUFFER, <Py_ssize_t>self.cursor * sizeof(CyclicLineVertex),
                        sizeof(CyclicLineVertex), record)
        glBufferSubData(GL_ARRAY_BUFFER, <Py_ssize_t>above * sizeof(CyclicLineVertex),
                        sizeof(CyclicLineVertex), record)
        self.unbind()

    cdef void _initialize(self, double_single3 position):
        cdef CyclicLineVertex* records = <CyclicLineVertex*>self._vertices.data()
        cdef int i
        for i in range(self.total_vertices):
            records[i]._position = position
        self.buffer_data()
        self.initialised = True

    cpdef void reinitialize(self, Vector3 position) except *:
        refuse_none(position, "position", Vector3)
        self._initialize(to_double_single3(position))

    cpdef void resize(self, int total_vertices) except *:
        check_capacity(total_vertices)
        self.fill_with_defaults(total_vertices)

    cpdef int get_stride_size(self) except? -1:
        return sizeof(CyclicLineVertex)

    cdef int write(self, const CyclicLineVertex* record) except -1:
        if not self.initialised:
            self._initialize(record._position)
        memcpy(<CyclicLineVertex*>self._vertices.data() + self.cursor, record, sizeof(CyclicLineVertex))
        self.buffer_sub_data()
        self.cursor = self.total_vertices - 1 if self.cursor == 0 else self.cursor - 1
        return 0

    @property
    def vertices(self):
        """A new list of the records in slot order, as mappings."""
        cdef CyclicLineVertex* records = <CyclicLineVertex*>self._vertices.data()
        return [records[i] for i in range(self._vertices.count)]

    @property
    def raw(self):
        """The records themselves as a flat float view, fifteen floats per record."""
        return self._vertices.strided_float_view(self.get_stride_size())


cdef CyclicLineVertex _probe
cdef RecordLayout LINE_LAYOUT = RecordLayout(sizeof(CyclicLineVertex))
LINE_LAYOUT.add_double_single(&_probe, &_probe._position)
LINE_LAYOUT.add(&_probe, &_probe._color, sizeof(_probe._color))
LINE_LAYOUT.add(&_probe, &_probe._outline, sizeof(_probe._outline))
LINE_LAYOUT.add(&_probe, &_probe._id, sizeof(_probe._id))
LINE_LAYOUT.seal()


@cython.auto_pickle(False)
cdef class CyclicLine:
    """A trail of `total_line_segments` segments that follows a moving point: add_to_line() adds the
    point's newest position, which reaches the GPU at once, and draw() shows the newest segments, all
    `width` pixels wide, each point in its own colour with its outline colour on the edges. Until the
    line has its full length its older end rests on the first point. `total_line_segments` may be 0 to
    -2 (nothing is drawn); below that it is refused, as is a length whose ring would pass 2**31 - 1
    slots."""

    def __cinit__(self, total_line_segments):
        self._width = 2.0
        self.raster_config = blended_line_config(GL_ONE, GL_ZERO)
        self.program = Program("poly_line\\cyclic_line_vs.glsl", "poly_line\\cyclic_line_fs.glsl",
                               "poly_line\\cyclic_line_gs.glsl")
        cdef int segments = total_line_segments
        check_capacity(<long long>segments + EXTRA_SLOTS)
        self.mesh_store = CyclicLineMeshStore(segments + EXTRA_SLOTS)
        self.mesh_store.buffer_data()
        self.index_buffer = IntIndexBuffer()
        self.set_length(segments)
        self.vertex_description = LINE_LAYOUT.describe(self.mesh_store)
        self.vertex_array = VertexArray(self.vertex_description, self.index_buffer)
        self.pass_setup = PassSetup(self.raster_config, self.program, self.vertex_array)

    cdef int set_length(self, int total_line_segments) except -1:
        """Index the ring of the mesh store, which holds total_line_segments + 3 slots, from its top."""
        self.total_line_segments = total_line_segments
        self.total_vertices = total_line_segments + EXTRA_SLOTS
        self.index_buffer.clear()
        cdef int i
        for i in range(self.total_vertices):
            self.index_buffer.add(i)
        for i in range(self.total_vertices - 1):
            self.index_buffer.add(i)
        self.index_buffer.buffer_data()
        self.first = self.mesh_store.cursor
        return 0

    property width:
        """Width of the line in pixels, at single precision."""
        def __get__(self):
            return self._width

        def __set__(self, value):
            self._width = value

    cpdef void add_to_line(self, Vector3 p, Vector4f color, Vector4f outline, float id) except *:
        refuse_none(p, "p", Vector3)
        self.first = self.mesh_store.cursor
        self.mesh_store.add(p, color, outline, id)

    cpdef void reinitialize(self, Vector3 position) except *:
        self.mesh_store.reinitialize(position)

    cpdef void resize(self, int total_line_segments) except *:
        check_capacity(<long long>total_line_segments + EXTRA_SLOTS)
        self.mesh_store.resize(total_line_segments + EXTRA_SLOTS)
        # The GPU ring is replaced at once, so that no draw before the next point reads past the old one.
        self.mesh_store.buffer_data()
        self.set_length(total_line_segments)

    cpdef void draw(self, context, stage_setup, Transform transform) except *:
        bind_stage_setup(self.program, stage_setup)
        set_uniform_floats(self.program, "u_outline_distance", &self._width, 1)
        set_world_matrix(self.program, transform)
        if isinstance(context, Context):
            (<Context>context).draw_subset(GL_LINE_STRIP_ADJACENCY, self.first, self.total_vertices, self.pass_setup)
        else:
            context.draw_subset(GL_LINE_STRIP_ADJACENCY, self.first, self.total_vertices, self.pass_setup)
        unbind_vertex_array(self.vertex_array)
