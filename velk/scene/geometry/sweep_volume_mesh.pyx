# cython: allow_none_for_extension_args=False
"""The surface of the volume swept between azimuth, elevation and range limits, rounded or flat.

A volume makes at most 16,777,216 vertices (four per quad); precisions that would make more raise
ValueError in the constructor, before anything is built.
"""
cimport cython
from libc.math cimport cos, sin
from libcpp.vector cimport vector

from quallo.ds_math cimport double_single3_of, to_double_single3
from quallo.math_structs cimport double_single3
from quallo.vector3 cimport new_vector3
from velk.opengl.gl cimport GLuint
from velk.scene.geometry.mesh_frame cimport (add_quad_indices, add_triangle_indices, position_mappings,
                                             put_quad_indices, put_triangle_indices,
                                             upload_and_describe_positions, upload_records)

cdef extern from *:
    """
    // Reports `error` as Cython reports the error of an operation that prints and swallows it: the
    // traceback printed, then sys.unraisablehook called with the operation's qualified name.
    static void velk_report_unraisable(const char* operation, PyObject* error) {
        PyObject* type = (PyObject*)Py_TYPE(error);
        PyObject* traceback = PyException_GetTraceback(error);
        Py_INCREF(type);
        Py_INCREF(error);
        Py_XINCREF(traceback);
        PyErr_Restore(type, error, traceback);
        PyErr_PrintEx(1);
        PyObject* name = PyUnicode_FromString(operation);
        Py_INCREF(type);
        Py_INCREF(error);
        PyErr_Restore(type, error, traceback);
        PyErr_WriteUnraisable(name != NULL ? name : Py_None);
        Py_XDECREF(name);
    }
    """
    void report_unraisable "velk_report_unraisable" (const char* operation, object error)

cdef double HALF_PI = 1.5707963267948966
cdef double TWO_PI = 6.283185307179586
# Below this an angle or range counts as reaching its limit (zenith, full turn, origin).
cdef double EPSILON = 1e-7
# The most vertices one sweep volume may make (384 MiB of records): far beyond any drawn volume, and
# small enough that a mistaken precision fails at once instead of filling memory for minutes.
MAX_VERTICES = 1 << 24


# Azimuth 0 points along -x and pi/2 along +z; elevation pi/2 points along +y.
cdef inline Vector3 rounded_point(double azimuth, double elevation, double range_):
    return new_vector3(-(cos(elevation) * cos(azimuth)) * range_, sin(elevation) * range_,
                       (sin(azimuth) * cos(elevation)) * range_)


# In the flat mode every vertex at one range lies at the height of the top elevation's rim, only its
# distance from the y axis follows its own elevation.
cdef inline Vector3 flat_point(double azimuth, double elevation, double range_, double top_sine):
    return new_vector3(-(cos(elevation) * cos(azimuth)) * range_, top_sine * range_,
                       (cos(elevation) * sin(azimuth)) * range_)


# One facet of a flat cap at range `range_`: a ring-sector quad, or at the zenith a triangle to the apex.
# Whether the step failed.
cdef inline bint flat_cap_facet_failed(SweepVolumeMesh mesh, double a0, double a1, double range_,
                                       double top_sine, bint fan):
    if fan:
        return triangle_failed(mesh, flat_point(a0, mesh.el_min, range_, top_sine),
                               new_vector3(0.0, top_sine * range_, 0.0),
                               flat_point(a1, mesh.el_min, range_, top_sine))
    return quad_failed(mesh, flat_point(a0, mesh.el_min, range_, top_sine),
                       flat_point(a0, mesh.el_max, range_, top_sine),
                       flat_point(a1, mesh.el_min, range_, top_sine),
                       flat_point(a1, mesh.el_max, range_, top_sine))


# A builder's steps: one face each through the mesh's emitter. Called through the table, an emitter
# prints and swallows its error (its own or its Python override's), so a builder could not tell that a
# step failed and would meet the same error once per face left. Here an override is called by name
# instead, as the table would call it, and its error reported under the emitter's name, as the table
# would report it; the base emitters report their own errors and note them in `step_failed`, also when
# an override reaches them through super(). Each returns whether the step failed: the builder stops.
cdef bint quad_failed(SweepVolumeMesh mesh, Vector3 v0, Vector3 v1, Vector3 v2, Vector3 v3):
    if type(mesh) is not SweepVolumeMesh:
        return call_failed(mesh, "add_vertices", (v0, v1, v2, v3))
    mesh.step_failed = False
    mesh.add_vertices(v0, v1, v2, v3)
    return mesh.step_failed


cdef bint triangle_failed(SweepVolumeMesh mesh, Vector3 v0, Vector3 v1, Vector3 v2):
    if type(mesh) is not SweepVolumeMesh:
        return call_failed(mesh, "add_single", (v0, v1, v2))
    mesh.step_failed = False
    mesh.add_single(v0, v1, v2)
    return mesh.step_failed


# A subclass's emitter, by name: its override if it has one, else the base emitter's Python entry.
cdef bint call_failed(SweepVolumeMesh mesh, str emitter, tuple corners):
    mesh.step_failed = False
    try:
        getattr(mesh, emitter)(*corners)
    except BaseException as error:
        report_unraisable(("velk.scene.geometry.sweep_volume_mesh.SweepVolumeMesh." + emitter).encode(), error)
        return True
    return mesh.step_failed


@cython.auto_pickle(False)
@cython.no_gc
cdef class ConeMeshStore(MeshStore):
    """Position-only vertex store of the sweep volume."""

    def __cinit__(self, *args, **kwargs):
        self._vertices = RecordArray(sizeof(ConeVertex))

    cpdef void buffer_data(self) except *:
        upload_records(self, self._vertices)

    cpdef add(self, Vector3 position):
        cdef ConeVertex record
        record._position = to_double_single3(position)
        self._vertices.push(&record)

    cpdef int get_stride_size(self) except? -1:
        return sizeof(ConeVertex)

    @property
    def vertices(self):
        """A new list of the records as mappings, in record order."""
        return position_mappings(self._vertices)

    @property
    def raw(self):
        """The records themselves as a flat float view (hi.x, hi.y, hi.z, lo.x, lo.y, lo.z per record)."""
        return self._vertices.float_view()


@cython.auto_pickle(False)
cdef class SweepVolumeMesh:
    """ Geometry for a cone defined by azimuth, elevation, and range limits.
        Cone can be capped or rounded.
    """

    def __cinit__(self, double az_min, double az_max, double el_min, double el_max, double near_range,
                  double far_range, int az_precision, int el_precision, bint is_rounded):
        self.az_min = az_min
        self.az_max = az_max
        self.el_min = el_min
        self.el_max = el_max
        self.near_range = near_range
        self.far_range = far_range
        self.az_precision = az_precision
        self.el_precision = el_precision
        self.is_rounded = is_rounded
        self.vertex_count = 0
        self.index_count = 0
        self.indexbuffer = IntIndexBuffer()
        self.mesh_store = ConeMeshStore()
        # A sweep that comes within EPSILON of a full turn closes on itself and has no azimuth walls.
        cdef bint walls = TWO_PI - (az_max - az_min) >= EPSILON
        vertices = vertex_total(self, walls)
        if vertices > MAX_VERTICES:
            raise ValueError("%d azimuth and %d elevation steps make %d vertices, more than the %d a sweep "
                             "volume may hold" % (az_precision, el_precision, vertices, MAX_VERTICES))
        if is_rounded:
            self.build_x_faces()
            if walls:
                self.build_y_faces()
            self.build_z_faces()
        else:
            self.build_x_flat_faces()
            if walls:
                self.build_y_flat_faces()
            self.build_z_flat_faces()
        self.vertex_description = upload_and_describe_positions(self.mesh_store, self.indexbuffer)
        self.vertex_array = VertexArray(self.vertex_description, self.indexbuffer)

    # Rounded elevation strips: one quad per azimuth step at el_min, and at el_max below the zenith.
    cpdef void build_x_faces(self):
        cdef double step = (self.az_max - self.az_min) / self.az_precision
        cdef double a0, a1
        cdef int i
        if type(self) is SweepVolumeMesh and elevation_strips(self, step, cos(self.el_min), sin(self.el_min),
                                                              cos(self.el_max), sin(self.el_max)):
            return
        for i in range(self.az_precision):
            a0 = step * i + self.az_min
            a1 = step * (i + 1) + self.az_min
            if quad_failed(self, rounded_point(a0, self.el_min, self.near_range),
                           rounded_point(a0, self.el_min, self.far_range),
                           rounded_point(a1, self.el_min, self.near_range),
                           rounded_point(a1, self.el_min, self.far_range)):
                return
            if HALF_PI - self.el_max > EPSILON:
                if quad_failed(self, rounded_point(a0, self.el_max, self.near_range),
                               rounded_point(a0, self.el_max, self.far_range),
                               rounded_point(a1, self.el_max, self.near_range),
                               rounded_point(a1, self.el_max, self.far_range)):
                    return

    # Rounded azimuth walls: one quad per elevation step at az_min, then at az_max.
    cpdef void build_y_faces(self):
        cdef double step = (self.el_max - self.el_min) / self.el_precision
        cdef double e0, e1
        cdef int j
        if type(self) is SweepVolumeMesh and rounded_walls(self, step):
            return
        for j in range(self.el_precision):
            e0 = step * j + self.el_min
            e1 = step * (j + 1) + self.el_min
            if quad_failed(self, rounded_point(self.az_min, e0, self.near_range),
                           rounded_point(self.az_min, e0, self.far_range),
                           rounded_point(self.az_min, e1, self.near_range),
                           rounded_point(self.az_min, e1, self.far_range)):
                return
            if quad_failed(self, rounded_point(self.az_max, e0, self.near_range),
                           rounded_point(self.az_max, e0, self.far_range),
                           rounded_point(self.az_max, e1, self.near_range),
                           rounded_point(self.az_max, e1, self.far_range)):
                return

    # Rounded range caps: per azimuth and elevation step a near quad (away from the origin) and a far one.
    cpdef void build_z_faces(self):
        cdef double az_step = (self.az_max - self.az_min) / self.az_precision
        cdef double el_step = (self.el_max - self.el_min) / self.el_precision
        cdef bint near_cap = self.near_range >= EPSILON
        cdef double a0, a1, e0, e1
        cdef int i, j
        if type(self) is SweepVolumeMesh and rounded_caps(self, az_step, el_step):
            return
        for i in range(self.az_precision):
            a0 = az_step * i + self.az_min
            a1 = az_step * (i + 1) + self.az_min
            for j in range(self.el_precision):
                e0 = el_step * j + self.el_min
                e1 = el_step * (j + 1) + self.el_min
                if near_cap:
                    if quad_failed(self, rounded_point(a0, e0, self.near_range),
                                   rounded_point(a0, e1, self.near_range),
                                   rounded_point(a1, e0, self.near_range),
                                   rounded_point(a1, e1, self.near_range)):
                        return
                if quad_failed(self, rounded_point(a0, e0, self.far_range),
                               rounded_point(a0, e1, self.far_range),
                               rounded_point(a1, e0, self.far_range),
                               rounded_point(a1, e1, self.far_range)):
                    return

    # Flat elevation strips: one quad per azimuth step at el_min, and at el_max below the zenith.
    cpdef void build_x_flat_faces(self):
        cdef double step = (self.az_max - self.az_min) / self.az_precision
        cdef double top_sine = sin(self.el_max)
        cdef double a0, a1
        cdef int i
        if type(self) is SweepVolumeMesh and elevation_strips(self, step, cos(self.el_min), top_sine,
                                                              cos(self.el_max), top_sine):
            return
        for i in range(self.az_precision):
            a0 = step * i + self.az_min
            a1 = step * (i + 1) + self.az_min
            if quad_failed(self, flat_point(a0, self.el_min, self.near_range, top_sine),
                           flat_point(a0, self.el_min, self.far_range, top_sine),
                           flat_point(a1, self.el_min, self.near_range, top_sine),
                           flat_point(a1, self.el_min, self.far_range, top_sine)):
                return
            if HALF_PI - self.el_max > EPSILON:
                if quad_failed(self, flat_point(a0, self.el_max, self.near_range, top_sine),
                               flat_point(a0, self.el_max, self.far_range, top_sine),
                               flat_point(a1, self.el_max, self.near_range, top_sine),
                               flat_point(a1, self.el_max, self.far_range, top_sine)):
                    return

    # Flat azimuth walls: one quad at az_min, one at az_max.
    cpdef void build_y_flat_faces(self):
        cdef double top_sine = sin(self.el_max)
        if quad_failed(self, flat_point(self.az_min, self.el_min, self.near_range, top_sine),
                       flat_point(self.az_min, self.el_min, self.far_range, top_sine),
                       flat_point(self.az_min, self.el_max, self.near_range, top_sine),
                       flat_point(self.az_min, self.el_max, self.far_range, top_sine)):
            return
        quad_failed(self, flat_point(self.az_max, self.el_min, self.near_range, top_sine),
                    flat_point(self.az_max, self.el_min, self.far_range, top_sine),
                    flat_point(self.az_max, self.el_max, self.near_range, top_sine),
                    flat_point(self.az_max, self.el_max, self.far_range, top_sine))

    # Flat range caps: per azimuth step a ring-sector quad, or an apex triangle at the zenith.
    cpdef void build_z_flat_faces(self):
        cdef double step = (self.az_max - self.az_min) / self.az_precision
        cdef double top_sine = sin(self.el_max)
        cdef bint near_cap = self.near_range >= EPSILON
        cdef bint fan = HALF_PI - self.el_max < EPSILON
        cdef double a0, a1
        cdef int i
        if type(self) is SweepVolumeMesh and flat_caps(self, step, top_sine, near_cap, fan):
            return
        for i in range(self.az_precision):
            a0 = step * i + self.az_min
            a1 = step * (i + 1) + self.az_min
            if near_cap and flat_cap_facet_failed(self, a0, a1, self.near_range, top_sine, fan):
                return
            if flat_cap_facet_failed(self, a0, a1, self.far_range, top_sine, fan):
                return

    # The quad (v0, v1, v2), (v1, v3, v2) as four new records. Nothing is uploaded: after construction
    # only the host copies grow. The counters move only once every step has succeeded; a failure is
    # noted for the builder before the table reports it.
    cpdef void add_vertices(self, Vector3 v0, Vector3 v1, Vector3 v2, Vector3 v3):
        try:
            self.mesh_store.add(v0)
            self.mesh_store.add(v1)
            self.mesh_store.add(v2)
            self.mesh_store.add(v3)
            add_quad_indices(self.indexbuffer, self.vertex_count)
        except BaseException:
            self.step_failed = True
            raise
        self.vertex_count += 4
        self.index_count += 6

    # The triangle (v0, v1, v2) as three new records, likewise.
    cpdef void add_single(self, Vector3 v0, Vector3 v1, Vector3 v2):
        try:
            self.mesh_store.add(v0)
            self.mesh_store.add(v1)
            self.mesh_store.add(v2)
            add_triangle_indices(self.indexbuffer, self.vertex_count)
        except BaseException:
            self.step_failed = True
            raise
        self.vertex_count += 3
        self.index_count += 3


# The number of vertices the constructor's builders make, counted before any is made, as a Python
# integer: two precisions near the 32-bit limit make more than a 64-bit count holds.
cdef object vertex_total(SweepVolumeMesh mesh, bint walls):
    az = max(mesh.az_precision, 0)
    el = max(mesh.el_precision, 0)
    strips = 1 + (HALF_PI - mesh.el_max > EPSILON)
    caps = 1 + (mesh.near_range >= EPSILON)
    if mesh.is_rounded:
        return 4 * (az * strips + 2 * el * walls + az * el * caps)
    if HALF_PI - mesh.el_max < EPSILON:
        return 4 * (az * strips + 2 * walls) + 3 * az * caps
    return 4 * (az * strips + 2 * walls + az * caps)


# The builders of an exact SweepVolumeMesh, whose emitters have no override: the same faces in the same
# order as through add_vertices and add_single, written straight into room made for all of them at
# once, with the sine and cosine of each sample angle taken once. Each returns False, having changed
# nothing, when that room cannot be had; the builder then goes the emitters' way, which meets the
# shortage as the emitters do.

cdef struct Emitter:
    ConeVertex* record
    GLuint* index
    GLuint first        # index of the next record


cdef bint open_emitter(SweepVolumeMesh mesh, Emitter* emitter, Py_ssize_t quads, Py_ssize_t triangles):
    cdef vector[GLuint]* indices = &mesh.indexbuffer._indices
    cdef size_t held = indices.size()
    try:
        emitter.index = mesh.indexbuffer.extend(6 * quads + 3 * triangles)
        emitter.record = <ConeVertex*>mesh.mesh_store._vertices.extend(4 * quads + 3 * triangles)
    except MemoryError:
        indices.resize(held)
        return False
    emitter.first = mesh.vertex_count
    mesh.vertex_count += 4 * quads + 3 * triangles
    mesh.index_count += 6 * quads + 3 * triangles
    return True


cdef inline void emit_quad(Emitter* emitter, double_single3 v0, double_single3 v1, double_single3 v2,
                           double_single3 v3) nogil:
    emitter.record[0]._position = v0
    emitter.record[1]._position = v1
    emitter.record[2]._position = v2
    emitter.record[3]._position = v3
    emitter.record += 4
    emitter.index = put_quad_indices(emitter.index, emitter.first)
    emitter.first += 4


cdef inline void emit_triangle(Emitter* emitter, double_single3 v0, double_single3 v1,
                               double_single3 v2) nogil:
    emitter.record[0]._position = v0
    emitter.record[1]._position = v1
    emitter.record[2]._position = v2
    emitter.record += 3
    emitter.index = put_triangle_indices(emitter.index, emitter.first)
    emitter.first += 3


# rounded_point and flat_point from the cosine and sine of the azimuth (ca, sa) and of the elevation
# (ce, se); flat_point is this point with the top elevation's sine in place of its own (the products
# are the same whichever factor comes first).
cdef inline double_single3 placed(double ca, double sa, double ce, double se, double range_) nogil:
    return double_single3_of(-(ce * ca) * range_, se * range_, (sa * ce) * range_)


# Cosines and sines of the samples step * k + start, k = 0 .. count (none for a count below 1).
cdef void sample_angles(vector[double]& cosines, vector[double]& sines, double step, double start,
                        int count) except *:
    cdef double angle
    cdef int k
    cosines.resize(max(count + 1, 0))
    sines.resize(max(count + 1, 0))
    for k in range(count + 1):
        angle = step * k + start
        cosines[k] = cos(angle)
        sines[k] = sin(angle)


# The elevation strips: one quad per azimuth step at the bottom elevation (cosine c0, height sine s0),
# and one at the top (c1, s1) below the zenith. Rounded strips take each elevation's own sine as the
# height, flat ones the top elevation's sine for both.
cdef bint elevation_strips(SweepVolumeMesh mesh, double step, double c0, double s0, double c1,
                           double s1) except *:
    cdef int count = max(mesh.az_precision, 0)
    cdef bint top = HALF_PI - mesh.el_max > EPSILON
    cdef vector[double] ca, sa
    cdef double near = mesh.near_range, far = mesh.far_range
    cdef Emitter emitter
    cdef int i
    sample_angles(ca, sa, step, mesh.az_min, count)
    if not open_emitter(mesh, &emitter, count * (1 + top), 0):
        return False
    for i in range(count):
        emit_quad(&emitter, placed(ca[i], sa[i], c0, s0, near), placed(ca[i], sa[i], c0, s0, far),
                  placed(ca[i + 1], sa[i + 1], c0, s0, near), placed(ca[i + 1], sa[i + 1], c0, s0, far))
        if top:
            emit_quad(&emitter, placed(ca[i], sa[i], c1, s1, near), placed(ca[i], sa[i], c1, s1, far),
                      placed(ca[i + 1], sa[i + 1], c1, s1, near),
                      placed(ca[i + 1], sa[i + 1], c1, s1, far))
    return True


cdef bint rounded_walls(SweepVolumeMesh mesh, double step) except *:
    cdef int count = max(mesh.el_precision, 0)
    cdef vector[double] ce, se
    cdef double c0 = cos(mesh.az_min), s0 = sin(mesh.az_min), c1 = cos(mesh.az_max), s1 = sin(mesh.az_max)
    cdef double near = mesh.near_range, far = mesh.far_range
    cdef Emitter emitter
    cdef int j
    sample_angles(ce, se, step, mesh.el_min, count)
    if not open_emitter(mesh, &emitter, 2 * count, 0):
        return False
    for j in range(count):
        emit_quad(&emitter, placed(c0, s0, ce[j], se[j], near), placed(c0, s0, ce[j], se[j], far),
                  placed(c0, s0, ce[j + 1], se[j + 1], near), placed(c0, s0, ce[j + 1], se[j + 1], far))
        emit_quad(&emitter, placed(c1, s1, ce[j], se[j], near), placed(c1, s1, ce[j], se[j], far),
                  placed(c1, s1, ce[j + 1], se[j + 1], near), placed(c1, s1, ce[j + 1], se[j + 1], far))
    return True


cdef bint rounded_caps(SweepVolumeMesh mesh, double az_step, double el_step) except *:
    cdef int az_count = max(mesh.az_precision, 0)
    cdef int el_count = max(mesh.el_precision, 0)
    cdef bint near_cap = mesh.near_range >= EPSILON
    cdef vector[double] ca, sa, ce, se
    cdef double near = mesh.near_range, far = mesh.far_range
    cdef Emitter emitter
    cdef int i, j
    sample_angles(ca, sa, az_step, mesh.az_min, az_count)
    sample_angles(ce, se, el_step, mesh.el_min, el_count)
    if not open_emitter(mesh, &emitter, <Py_ssize_t>az_count * el_count * (1 + near_cap), 0):
        return False
    for i in range(az_count):
        for j in range(el_count):
            if near_cap:
                emit_quad(&emitter, placed(ca[i], sa[i], ce[j], se[j], near),
                          placed(ca[i], sa[i], ce[j + 1], se[j + 1], near),
                          placed(ca[i + 1], sa[i + 1], ce[j], se[j], near),
                          placed(ca[i + 1], sa[i + 1], ce[j + 1], se[j + 1], near))
            emit_quad(&emitter, placed(ca[i], sa[i], ce[j], se[j], far),
                      placed(ca[i], sa[i], ce[j + 1], se[j + 1], far),
                      placed(ca[i + 1], sa[i + 1], ce[j], se[j], far),
                      placed(ca[i + 1], sa[i + 1], ce[j + 1], se[j + 1], far))
    return True


cdef bint flat_caps(SweepVolumeMesh mesh, double step, double top_sine, bint near_cap, bint fan) except *:
    cdef int count = max(mesh.az_precision, 0)
    cdef Py_ssize_t facets = <Py_ssize_t>count * (1 + near_cap)
    cdef vector[double] ca, sa
    cdef double ranges[2]
    cdef double c0 = cos(mesh.el_min), c1 = cos(mesh.el_max)
    cdef Emitter emitter
    cdef double r
    cdef int i, k
    ranges[0] = mesh.near_range
    ranges[1] = mesh.far_range
    sample_angles(ca, sa, step, mesh.az_min, count)
    if not open_emitter(mesh, &emitter, 0 if fan else facets, facets if fan else 0):
        return False
    for i in range(count):
        for k in range(0 if near_cap else 1, 2):
            r = ranges[k]
            if fan:
                emit_triangle(&emitter, placed(ca[i], sa[i], c0, top_sine, r),
                              double_single3_of(0.0, top_sine * r, 0.0),
                              placed(ca[i + 1], sa[i + 1], c0, top_sine, r))
            else:
                emit_quad(&emitter, placed(ca[i], sa[i], c0, top_sine, r), placed(ca[i], sa[i], c1, top_sine, r),
                          placed(ca[i + 1], sa[i + 1], c0, top_sine, r),
                          placed(ca[i + 1], sa[i + 1], c1, top_sine, r))
    return True
