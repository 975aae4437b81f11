# cython: allow_none_for_extension_args=False
"""Time-animated polylines re-sent every frame: their point record, its store and the batch that draws them.

A frame's polylines travel as one line strip with adjacency: the begin sentinel, every point in call
order, the end sentinel. The geometry stage turns each segment into a screen-space quad of the points'
widths, mitred or bevelled against its neighbours; it leaves out the segments that join two polylines
(from a last point to the next first point) and every segment that touches a sentinel, a point of no
width or a point whose position is not finite. A point with a NaN or infinite coordinate is therefore
drawn as a break: the polyline stops before it and goes on after it.
"""
cimport cython
from libc.limits cimport INT_MAX
from libc.string cimport memset

from quallo.arguments cimport refuse_none
from quallo.ds_math cimport to_double_single3
from velk.opengl.buffers.record_layout cimport RecordLayout
from velk.opengl.gl cimport GLsizeiptr, glBufferData
from velk.opengl.glconst cimport (GL_ARRAY_BUFFER, GL_DYNAMIC_DRAW, GL_LINE_STRIP_ADJACENCY, GL_ONE_MINUS_SRC_ALPHA,
                                  GL_SRC_ALPHA)
from velk.scene.draw_steps cimport bind_stage_setup, draw_with, set_uniform_floats, unbind_vertex_array
from velk.scene.lines.line_raster cimport blended_line_config

# The shaders include the stage setup's block text, which that module registers when imported.
import velk.opengl.stage_setup  # noqa: F401

cdef float BEGIN = -1.0
cdef float INNER = 0.0
cdef float END = 1.0


cdef AnimatedLineVertex sentinel(float endtype):
    """A record at the origin, transparent, of no width and time 2.0, that only neighbours a segment."""
    cdef AnimatedLineVertex record
    memset(&record, 0, sizeof(record))
    record._endtype = endtype
    record._time = 2.0
    return record


@cython.auto_pickle(False)
@cython.no_gc
cdef class DynamicAnimatedLineMeshStore(MeshStore):
    """One frame's polyline points in 72-byte records. flush() starts a batch with the begin sentinel,
    add() and add_vertex() place points after it, buffer_data() closes it with the end sentinel and
    uploads it. The storage is reused from batch to batch; it only ever grows.
    """

    def __cinit__(self, *args, **kwargs):
        self._vertices = RecordArray(sizeof(AnimatedLineVertex))
        self.count = 0
        self.begin_sentinel = sentinel(BEGIN)
        self.end_sentinel = sentinel(END)

    # Close the batch with the end sentinel and upload its records (glBufferData, GL_DYNAMIC_DRAW).
    cpdef void buffer_data(self) except *:
        self.add_vertex(self.end_sentinel)
        self.bind()
        # The stride is asked of the table like every other call the store makes on itself, but a
        # subclass's stride must never send GL past the records held.
        cdef int stride = self.get_stride_size()
        cdef long long size = <long long>self.count * stride
        if not 0 <= stride <= <int>sizeof(AnimatedLineVertex):
            self.unbind()
            raise ValueError("cannot upload %d records of %d bytes: the store holds %d bytes"
                             % (self.count, stride, self._vertices.nbytes()))
        glBufferData(GL_ARRAY_BUFFER, <GLsizeiptr>size, self._vertices.data(), GL_DYNAMIC_DRAW)
        self.unbind()

    # Place one point; `endtype` is -1.0 for the first point of a polyline, 0.0 inside, +1.0 last.
    cpdef void add(self, Vector3 position, Vector4f color, Vector4f outline, float endtype, float time,
                   float width=2.0, float id=0.0) except *:
        refuse_none(position, "position", Vector3)
        refuse_none(color, "color", Vector4f)
        refuse_none(outline, "outline", Vector4f)
        cdef AnimatedLineVertex* record = self.next_slot()
        record._position = to_double_single3(position)
        record._color = color.data
        record._outline = outline.data
        record._endtype = endtype
        record._time = time
        record._width = width
        record._id = id

    cpdef void add_vertex(self, AnimatedLineVertex v) except *:
        self.next_slot()[0] = v

    # Start a new batch: forget the placed records (keeping their storage) and place the begin sentinel.
    cpdef void flush(self) except *:
        self.count = 0
        self.add_vertex(self.begin_sentinel)

    cpdef int get_stride_size(self) except? -1:
        return sizeof(AnimatedLineVertex)

    cdef AnimatedLineVertex* next_slot(self) except NULL:
        """The record at `count`, reused or appended, for the caller to fill; `count` moves past it."""
        if self.count == INT_MAX:
            raise OverflowError("the store holds %d records, as many as a draw can count" % self.count)
        if self.count == self._vertices.count:
            self._vertices.push(&self.end_sentinel)  # a placeholder, overwritten by the caller
        self.count += 1
        return <AnimatedLineVertex*>self._vertices.data() + self.count - 1

    @property
    def vertices(self):
        """A new list of every record held, as mappings, those beyond the current batch included."""
        cdef AnimatedLineVertex* records = <AnimatedLineVertex*>self._vertices.data()
        return [records[i] for i in range(self._vertices.count)]

    @property
    def raw(self):
        """The records themselves as a flat float view, eighteen floats per record; ValueError while
        the store has never held a record."""
        return self._vertices.strided_float_view(self.get_stride_size())


cdef AnimatedLineVertex _probe
cdef RecordLayout LINE_LAYOUT = RecordLayout(sizeof(AnimatedLineVertex))
LINE_LAYOUT.add_double_single(&_probe, &_probe._position)
LINE_LAYOUT.add(&_probe, &_probe._color, sizeof(_probe._color))
LINE_LAYOUT.add(&_probe, &_probe._outline, sizeof(_probe._outline))
LINE_LAYOUT.add(&_probe, &_probe._endtype, sizeof(_probe._endtype))
LINE_LAYOUT.add(&_probe, &_probe._time, sizeof(_probe._time))
LINE_LAYOUT.add(&_probe, &_probe._width, sizeof(_probe._width))
LINE_LAYOUT.add(&_probe, &_probe._id, sizeof(_probe._id))
LINE_LAYOUT.seal()


@cython.auto_pickle(False)
cdef class TimedTraceSet:
    """Polylines collected point by point during a frame and drawn by draw() with one draw call, after
    which the set is empty again. Every point carries its colour, outline colour, width in pixels, pick
    id and time value.

    The time value says when a point appears: a point whose time is later than `time_offset` is not
    drawn yet, and the line grows into a segment as `time_offset` passes along it; once shown, a point
    fades out over one unit of time (its alpha falls linearly to zero as `time_offset` - time goes from
    0 to 1). With the default `time_offset` of 0.0, points of time 0.0 are drawn at full colour.
    Lines are widened on screen: `width` is the line's width in pixels at the point, its outer pixel on
    either side (a quarter of the width, for lines under four pixels) in the outline colour.
    """

    def __cinit__(self, *args, **kwargs):
        self._time_offset = 0.0
        self.raster_config = blended_line_config(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)
        self.program = Program("poly_line\\animated_poly_line_vs.glsl", "poly_line\\animated_poly_line_fs.glsl",
                               "poly_line\\animated_poly_line_gs.glsl")
        self.mesh_store = DynamicAnimatedLineMeshStore()
        self.vertex_description = LINE_LAYOUT.describe(self.mesh_store)
        self.vertex_array = VertexArray(self.vertex_description, None)
        self.pass_setup = PassSetup(self.raster_config, self.program, self.vertex_array)
        self.mesh_store.flush()

    property time_offset:
        """The time against which the points' time values are shown, at single precision."""
        def __get__(self):
            return self._time_offset

        def __set__(self, value):
            self._time_offset = value

    # Add a polyline of the two points `p1` and `p2`.
    cpdef void add_line(self, Vector3 p1, Vector3 p2, Vector4f color, Vector4f outline, float time,
                        float width=2.0, float id=0.0) except *:
        refuse_none(p1, "p1", Vector3)
        refuse_none(p2, "p2", Vector3)
        self.mesh_store.add(p1, color, outline, BEGIN, time, width, id)
        self.mesh_store.add(p2, color, outline, END, time, width, id)
        self.line_open = False

    # Start a polyline at `p`.
    cpdef void begin_line(self, Vector3 p, Vector4f color, Vector4f outline, float time, float width=2.0,
                          float id=0.0) except *:
        self.mesh_store.add(p, color, outline, BEGIN, time, width, id)
        self.line_open = True

    # Continue the polyline with the point `p`.
    cpdef void add_to_line(self, Vector3 p, Vector4f color, Vector4f outline, float time, float width=2.0,
                           float id=0.0) except *:
        self.mesh_store.add(p, color, outline, INNER, time, width, id)

    # End the polyline that begin_line() started at `p`; ValueError, adding nothing, when no polyline is open.
    cpdef void end_line(self, Vector3 p, Vector4f color, Vector4f outline, float time, float width=2.0,
                        float id=0.0) except *:
        if not self.line_open:
            raise ValueError("end_line() without begin_line(): no polyline is open")
        self.mesh_store.add(p, color, outline, END, time, width, id)
        self.line_open = False

    # Upload and draw every point added since the last draw, then start an empty batch.
    cpdef void draw(self, context, stage_setup) except *:
        self.mesh_store.buffer_data()
        bind_stage_setup(self.program, stage_setup)
        set_uniform_floats(self.program, "u_time_offset", &self._time_offset, 1)
        draw_with(context, GL_LINE_STRIP_ADJACENCY, self.mesh_store.count, self.pass_setup)
        unbind_vertex_array(self.vertex_array)
        self.mesh_store.flush()
        self.line_open = False
