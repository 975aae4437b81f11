# cython: allow_none_for_extension_args=False
"""An ellipsoid of revolution with recursively split polar caps, normals and texture coordinates.

The mesh is built in a parameter space whose points are Vector3 values: x a longitude, y a row
coordinate and z the hemisphere (+1 north, -1 south). In a cap, y counts cap rows from the pole
(0) to the cap edge (`cap_rows`), and the rows are densest at the pole; below it a latitude/longitude
grid, where y is the fraction of the quarter meridian from the pole, runs down to the equator.
`convert` (cap points) and `add_vector` (grid points) turn a parameter point into a vertex index,
sharing vertices through one table of exact position and texture-coordinate keys per mesh.
"""
cimport cython
from libc.math cimport cos, pow, sin, sqrt
from cpython.object cimport PyObject
from libcpp.vector cimport vector

from quallo.ds_math cimport double_single3_of
from quallo.vector3 cimport new_vector3
from velk.opengl.buffers.record_layout cimport RecordLayout
from velk.opengl.gl cimport GLuint
from velk.scene.geometry.mesh_frame cimport upload_and_describe, upload_records

cdef double HALF_PI = 1.5707963267948966
cdef double PI = 3.141592653589793
cdef double THREE_HALVES_PI = 4.71238898038469
cdef double TWO_PI = 6.283185307179586
# The deepest mesh built. Time and memory grow fourfold per step: depth 9 already makes about 2.1
# million vertices and 12.4 million indices (a subclass's Python table then holds as many tuples), and
# split recursion past it would run for minutes; callers use 4 and 6.
cdef int MAX_DEPTH = 9

cdef extern from "Python.h":
    void PyObject_GC_UnTrack(PyObject* op)
    dict _PyDict_NewPresized(Py_ssize_t minused)
    PyObject* PyDict_SetDefault(object mapping, object key, object default_value) except NULL

cdef extern from "vertex_table.h" namespace "velk_geometry" nogil:
    cdef struct VertexKey:
        double values[5]
    cdef cppclass VertexTable:
        pass
    int vertex_table_find(const VertexTable& table, const VertexKey& key)
    void vertex_table_insert(VertexTable& table, const VertexKey& key, int index) except +
    void vertex_table_reserve(VertexTable& table, size_t count) except +

# The de-duplication dict of a `create_geometry` running on an exact CrownedOrbMesh is never seen by
# any code but the mesh's own (no override can exist), so that dict stays empty and the table stands
# in for it: a C++ lookup per index instead of a tuple of five floats and a dict lookup. Any other dict,
# and every dict of a subclass, is the table itself, as callers and overrides expect.
cdef VertexTable* _private_table = NULL
cdef dict _private_table_dict = None

cdef CrownedOrbVertex _orb_probe
cdef RecordLayout ORB_LAYOUT = RecordLayout(sizeof(CrownedOrbVertex))
ORB_LAYOUT.add_double_single(&_orb_probe, &_orb_probe._position)
ORB_LAYOUT.add(&_orb_probe, &_orb_probe._normal, sizeof(_orb_probe._normal))
ORB_LAYOUT.add(&_orb_probe, &_orb_probe._texture_coord, sizeof(_orb_probe._texture_coord))
ORB_LAYOUT.seal()


@cython.auto_pickle(False)
@cython.no_gc
cdef class CrownedOrbMeshStore(MeshStore):
    """Vertex store of 44-byte crowned-orb records: position (high and low parts), normal, u and v."""

    def __cinit__(self, *args, **kwargs):
        self._vertices = RecordArray(sizeof(CrownedOrbVertex))

    cpdef void buffer_data(self) except *:
        upload_records(self, self._vertices)

    cdef int add(self, CrownedOrbVertex record) except -1:
        return self._vertices.push(&record)

    cpdef int get_stride_size(self) except? -1:
        return sizeof(CrownedOrbVertex)

    cpdef int get_last_index(self):
        return <int>(self._vertices.count - 1)

    @property
    def vertices(self):
        """A new list of the records as mappings, in record order."""
        cdef CrownedOrbVertex* records = <CrownedOrbVertex*>self._vertices.data()
        return [records[i] for i in range(self._vertices.count)]

    @property
    def raw(self):
        """The records themselves as a flat float view, eleven floats per record."""
        return self._vertices.float_view()


# The vertex at latitude `phi` and longitude `lam`: the index stored under its key, or a new record.
# `matchable` is set to whether the key can match at all: one holding a NaN equals nothing, not even
# itself, so each use of such a point makes a record of its own. `u_key` and `v_key`, where given, are
# float objects equal to the key's u and v, shared among the keys of a grid's column or row.
cdef inline int vertex_index(CrownedOrbMesh mesh, double phi, double lam, dict vertex_data,
                             bint* matchable) except? -1:
    return vertex_index_at(mesh, phi, lam, cos(phi), sin(phi), cos(lam), sin(lam), vertex_data, matchable,
                           NULL, NULL)


# The same, given the cosine and sine of `phi` (c, s) and of `lam` (cos_lam, sin_lam).
cdef inline int vertex_index_at(CrownedOrbMesh mesh, double phi, double lam, double c, double s,
                                double cos_lam, double sin_lam, dict vertex_data, bint* matchable,
                                PyObject* u_key, PyObject* v_key) except? -1:
    cdef double cc = cos_lam * c
    cdef double sc = sin_lam * c
    cdef double n = mesh.radius / sqrt(1.0 - mesh.ecc_squared * s * s)
    cdef double x = n * cc
    cdef double y = n * sc
    cdef double z = ((1.0 - mesh.ecc_squared) * n) * s
    cdef float u = <float>(lam / TWO_PI)
    cdef float v = <float>(0.5 - phi / PI)
    matchable[0] = x == x and y == y and z == z and u == u and v == v
    cdef VertexKey fast_key
    cdef int index
    if vertex_data is _private_table_dict:
        fast_key.values[:] = [x, y, z, u, v]
        index = vertex_table_find(_private_table[0], fast_key)
        if index < 0:
            index = append_vertex(mesh, x, y, z, cc, sc, s, u, v)
            vertex_table_insert(_private_table[0], fast_key, index)
        return index
    key_u = <object>u_key if u_key != NULL else <double>u
    key_v = <object>v_key if v_key != NULL else <double>v
    key = (x, y, z, key_u, key_v)
    # A tuple of floats can hold no reference cycle; the collector would untrack it at its next pass
    # anyway. Untracked at once, tens of thousands of keys (and the table holding only them) cost the
    # collections that their allocation triggers nothing.
    PyObject_GC_UnTrack(<PyObject*>key)
    # One hash of the key for lookup and insertion alike: the entry goes in under the index the next
    # record takes, and comes out again should the record fail. Nothing else runs in between.
    cdef Py_ssize_t size = len(vertex_data)
    cdef object next_index = mesh.mesh_store._vertices.count
    stored = <object>PyDict_SetDefault(vertex_data, key, next_index)
    if len(vertex_data) == size:
        return stored
    try:
        index = append_vertex(mesh, x, y, z, cc, sc, s, u, v)
    except BaseException:
        del vertex_data[key]
        raise
    if index != next_index:
        vertex_data[key] = index
    return index


cdef inline int append_vertex(CrownedOrbMesh mesh, double x, double y, double z, double cc, double sc,
                              double s, float u, float v) except? -1:
    cdef CrownedOrbVertex record
    record._position = double_single3_of(x, y, z)
    record._normal.x = <float>cc
    record._normal.y = <float>sc
    record._normal.z = <float>s
    record._texture_coord.x = u
    record._texture_coord.y = v
    mesh.mesh_store.add(record)
    return mesh.mesh_store.get_last_index()


@cython.auto_pickle(False)
cdef class CrownedOrbMesh:
    """An ellipsoid of revolution about z with polar caps: first eccentricity `ecc`, equatorial radius
    `radius`, subdivision `depth` (2 ** depth grid rows per quarter meridian and columns per quadrant),
    at most 9: each step quadruples time and memory, and a deeper mesh raises ValueError."""

    def __cinit__(self, double ecc, double radius, int depth):
        self.indexbuffer = IntIndexBuffer()
        self.mesh_store = CrownedOrbMeshStore()
        self.ecc = ecc
        self.radius = radius
        self.depth = depth
        self.ecc_squared = ecc * ecc
        self.cap_rows = 2.0 * depth + 1.0
        self.last_cap_step = 1.0 - ((self.cap_rows - 1.0) * (self.cap_rows - 1.0)) / (self.cap_rows * self.cap_rows)
        self.first_grid_row = <int>(1.0 / self.last_cap_step)
        if depth > MAX_DEPTH:
            raise ValueError("depth %d is deeper than %d, the deepest crowned orb built" % (depth, MAX_DEPTH))
        self.grid_rows = <int>pow(2.0, depth)
        self.cap_fraction = self.first_grid_row / <double>self.grid_rows
        self.create_geometry()
        self.vertex_description = upload_and_describe(self.mesh_store, self.indexbuffer, ORB_LAYOUT)
        self.vertex_array = VertexArray(self.vertex_description, self.indexbuffer)

    cdef int add_quadrant(self, double lon0, double lon1, double pole, dict vertex_data) except -1:
        cdef Vector3 p = new_vector3(0.0, 0.0, pole)
        cdef Vector3 a = new_vector3(lon0, 1.0, pole)
        cdef Vector3 b = new_vector3(lon1, 1.0, pole)
        cdef IntIndexBuffer indices = self.indexbuffer
        cdef int row, column
        # With depth 0 the polar fan already reaches the equator: no cap rows to split below it.
        if pole > 0:
            indices.add(self.convert(p, vertex_data))
            indices.add(self.convert(b, vertex_data))
            indices.add(self.convert(a, vertex_data))
            if self.depth > 0:
                self.split(a, b, self.depth - 1, vertex_data)
        else:
            indices.add(self.convert(p, vertex_data))
            indices.add(self.convert(a, vertex_data))
            indices.add(self.convert(b, vertex_data))
            if self.depth > 0:
                self.split(b, a, self.depth - 1, vertex_data)
        add_grid(self, lon0, pole, vertex_data)
        return 0

    # One grid cell. add_quadrant builds the grid through add_grid, which makes the same cells faster;
    # this operation keeps its slot in the table, whose order is part of the declared layout.
    cdef int add_quad(self, double lon0, int row, int column, double pole, dict vertex_data) except -1:
        cdef double step = 1.0 / self.grid_rows
        cdef double la = ((column * step) * PI) * 0.5 + lon0
        cdef double lb = (((column + 1) * step) * PI) * 0.5 + lon0
        cdef double ya = row * step
        cdef double yb = (row + 1) * step
        cdef Vector3 j = new_vector3(la, ya, pole)
        cdef Vector3 i = new_vector3(lb, ya, pole)
        cdef Vector3 h = new_vector3(la, yb, pole)
        cdef Vector3 l = new_vector3(lb, yb, pole)
        cdef IntIndexBuffer indices = self.indexbuffer
        if pole > 0:
            indices.add(self.add_vector(j, vertex_data))
            indices.add(self.add_vector(i, vertex_data))
            indices.add(self.add_vector(h, vertex_data))
            indices.add(self.add_vector(h, vertex_data))
            indices.add(self.add_vector(i, vertex_data))
            indices.add(self.add_vector(l, vertex_data))
        else:
            indices.add(self.add_vector(j, vertex_data))
            indices.add(self.add_vector(h, vertex_data))
            indices.add(self.add_vector(i, vertex_data))
            indices.add(self.add_vector(i, vertex_data))
            indices.add(self.add_vector(h, vertex_data))
            indices.add(self.add_vector(l, vertex_data))
        return 0

    @cython.nonecheck(True)
    cdef int add_vector(self, Vector3 point, dict vertex_data):
        # Grid rows: y is the fraction of the quarter meridian from the pole.
        cdef double phi = point.z * (HALF_PI - (point.y * PI) / 2.0)
        cdef bint matchable
        return vertex_index(self, phi, point.x, vertex_data, &matchable)

    @cython.nonecheck(True)
    cdef int convert(self, Vector3 point, dict vertex_data):
        cdef bint matchable
        return vertex_index(self, cap_latitude(self, point), point.x, vertex_data, &matchable)

    # Append the whole mesh to the store and the index list, sharing vertices among its own points.
    cpdef void create_geometry(self):
        global _private_table, _private_table_dict
        # About the number of distinct points of the eight grids: room for them all from the start, so
        # neither the table nor the dict grows by rehashing.
        cdef size_t points = 8 * <size_t>(self.grid_rows + 1) * (self.grid_rows + 1)
        cdef dict vertex_data
        cdef VertexTable table
        # Saved and restored, so that a mesh built while this one builds (from a finaliser that runs
        # during an allocation, say) leaves this one's table in place.
        cdef VertexTable* outer_table = _private_table
        cdef dict outer_dict = _private_table_dict
        cdef double pole
        if type(self) is CrownedOrbMesh:
            vertex_data = {}
            vertex_table_reserve(table, points)
            _private_table = &table
            _private_table_dict = vertex_data
        else:
            vertex_data = _PyDict_NewPresized(points)
        try:
            for pole in (1.0, -1.0):
                self.add_quadrant(0.0, HALF_PI, pole, vertex_data)
                self.add_quadrant(HALF_PI, PI, pole, vertex_data)
                self.add_quadrant(PI, THREE_HALVES_PI, pole, vertex_data)
                self.add_quadrant(THREE_HALVES_PI, TWO_PI, pole, vertex_data)
        finally:
            _private_table = outer_table
            _private_table_dict = outer_dict

    @cython.nonecheck(True)
    # Append the cap triangles of the two rows below the edge v1-v2, then split both halves of the new edge
    # `depth` more times.
    cpdef void split(self, Vector3 v1, Vector3 v2, int depth, dict vertex_data):
        cdef IntIndexBuffer indices = self.indexbuffer
        # Each level doubles the calls below it: bounded like the mesh's own depth, not by the C stack.
        if depth >= MAX_DEPTH:
            raise ValueError("split depth %d is deeper than %d, the deepest a cap goes"
                             % (depth, MAX_DEPTH - 1))
        cdef Vector3 down = new_vector3(0.0, 1.0, 0.0)
        cdef Vector3 o1 = v1.add(down)
        cdef Vector3 o2 = v2.add(down)
        cdef Vector3 vm = o1.add(o2).multiply(0.5)
        cdef Vector3 e1, em, e2
        # The indices known of the points of each step (see cap_point); the vectors' own operations,
        # which may be Python code, run between the two, so nothing known carries over.
        cdef int known[6]
        known[:] = [-1, -1, -1, -1, -1, -1]   # v1, v2, vm, o1, o2
        add_cap_triangle(self, v1, &known[0], v2, &known[1], vm, &known[2], vertex_data)
        add_cap_triangle(self, v1, &known[0], vm, &known[2], o1, &known[3], vertex_data)
        add_cap_triangle(self, o2, &known[4], vm, &known[2], v2, &known[1], vertex_data)
        e1 = o1.add(down)
        em = vm.add(down)
        e2 = o2.add(down)
        known[:] = [-1, -1, -1, -1, -1, -1]   # o1, vm, e1, em, o2, e2
        add_cap_triangle(self, o1, &known[0], vm, &known[1], e1, &known[2], vertex_data)
        add_cap_triangle(self, e1, &known[2], vm, &known[1], em, &known[3], vertex_data)
        add_cap_triangle(self, vm, &known[1], o2, &known[4], em, &known[3], vertex_data)
        add_cap_triangle(self, em, &known[3], o2, &known[4], e2, &known[5], vertex_data)
        if depth > 0:
            self.split(e1, em, depth - 1, vertex_data)
            self.split(em, e2, depth - 1, vertex_data)


# Cap rows: latitude falls with the square of the row number, so rows crowd towards the pole.
cdef inline double cap_latitude(CrownedOrbMesh mesh, Vector3 point):
    return point.z * (HALF_PI - (point.y * point.y / (mesh.cap_rows * mesh.cap_rows))
                      * (mesh.cap_fraction * HALF_PI))


# The triangle (a, b, c) through `convert`, each point's index known so far in `known_a` ... (-1: not yet).
cdef inline int add_cap_triangle(CrownedOrbMesh mesh, Vector3 a, int* known_a, Vector3 b, int* known_b,
                                 Vector3 c, int* known_c, dict vertex_data) except -1:
    mesh.indexbuffer.add(cap_point(mesh, a, known_a, vertex_data))
    mesh.indexbuffer.add(cap_point(mesh, b, known_b, vertex_data))
    mesh.indexbuffer.add(cap_point(mesh, c, known_c, vertex_data))
    return 0


# Within one step of a split nothing but its own conversions touches the table, so a point converted
# once stands for its later uses in that step, as for the grid's points (see first_use).
cdef inline int cap_point(CrownedOrbMesh mesh, Vector3 point, int* known, dict vertex_data):
    if known[0] >= 0:
        return known[0]
    return first_cap_use(mesh, point, known, vertex_data)


cdef int first_cap_use(CrownedOrbMesh mesh, Vector3 point, int* known, dict vertex_data):
    cdef int index
    cdef bint matchable
    if point is None:
        return mesh.convert(point, vertex_data)
    try:
        index = vertex_index(mesh, cap_latitude(mesh, point), point.x, vertex_data, &matchable)
    except BaseException:
        return mesh.convert(point, vertex_data)
    if matchable:
        known[0] = index
    return index


# The grid of one quadrant, cell by cell as `add_quad` builds it: cells (row, column) for rows
# `first_grid_row` to `grid_rows` - 1 and columns 0 to `grid_rows` - 1, each the triangles J, I, H and
# H, I, L in the north (J, H, I and I, H, L in the south). Within the grid nothing but this loop touches
# the table, so a point's index, once found, stands for every later use of that point: each distinct
# point is converted and looked up once, in the order of its first use, as six-per-cell lookups would
# meet it. The longitudes and row coordinates are formed exactly as `add_quad` forms them, so a shared
# corner is the very same point from every cell, and their sines and cosines are taken once.

# One column or row of the grid: its longitude or its row coordinate and latitude, their cosine and
# sine, and for the keys of a Python table the float object of u or v that all its keys share.
cdef struct Column:
    double lam
    double cos_lam
    double sin_lam
    PyObject* u_key

cdef struct Row:
    double y
    double phi
    double cos_phi
    double sin_phi
    PyObject* v_key


cdef int add_grid(CrownedOrbMesh mesh, double lon0, double pole, dict vertex_data) except -1:
    cdef int rows = mesh.grid_rows
    cdef int first = mesh.first_grid_row
    if first >= rows:
        return 0
    cdef double step = 1.0 / rows
    cdef vector[Column] columns
    cdef Row rows_of_cell[2]
    cdef Row* upper_row = &rows_of_cell[0]
    cdef Row* lower_row = &rows_of_cell[1]
    # Indices known so far of the points on the cell's upper and lower row edge; -1 where not yet.
    cdef vector[int] upper
    cdef vector[int] lower
    cdef GLuint* index
    cdef int row, column, j, i, h
    cdef bint shared = vertex_data is not _private_table_dict
    cdef list u_keys = [] if shared else None
    cdef object upper_v = None, lower_v = None
    columns.resize(rows + 1)
    for column in range(rows + 1):
        columns[column].lam = ((column * step) * PI) * 0.5 + lon0
        columns[column].cos_lam = cos(columns[column].lam)
        columns[column].sin_lam = sin(columns[column].lam)
        columns[column].u_key = NULL
        if shared:
            u_keys.append(<double><float>(columns[column].lam / TWO_PI))
            columns[column].u_key = <PyObject*>u_keys[column]
    lower.assign(rows + 1, -1)
    set_row(lower_row, first * step, pole)
    if shared:
        lower_v = <double><float>(0.5 - lower_row.phi / PI)
        lower_row.v_key = <PyObject*>lower_v
    index = mesh.indexbuffer.extend(6 * <size_t>(rows - first) * rows)
    for row in range(first, rows):
        upper.swap(lower)
        lower.assign(rows + 1, -1)
        upper_row, lower_row = lower_row, upper_row
        upper_v = lower_v
        set_row(lower_row, (row + 1) * step, pole)
        if shared:
            lower_v = <double><float>(0.5 - lower_row.phi / PI)
            lower_row.v_key = <PyObject*>lower_v
        for column in range(rows):
            j = grid_point(mesh, &upper[column], &columns[column], upper_row, pole, vertex_data)
            if pole > 0:
                i = grid_point(mesh, &upper[column + 1], &columns[column + 1], upper_row, pole, vertex_data)
                h = grid_point(mesh, &lower[column], &columns[column], lower_row, pole, vertex_data)
                index[0] = j
                index[1] = i
                index[2] = h
                index[3] = grid_point(mesh, &lower[column], &columns[column], lower_row, pole, vertex_data)
                index[4] = grid_point(mesh, &upper[column + 1], &columns[column + 1], upper_row, pole,
                                      vertex_data)
            else:
                h = grid_point(mesh, &lower[column], &columns[column], lower_row, pole, vertex_data)
                i = grid_point(mesh, &upper[column + 1], &columns[column + 1], upper_row, pole, vertex_data)
                index[0] = j
                index[1] = h
                index[2] = i
                index[3] = grid_point(mesh, &upper[column + 1], &columns[column + 1], upper_row, pole,
                                      vertex_data)
                index[4] = grid_point(mesh, &lower[column], &columns[column], lower_row, pole, vertex_data)
            index[5] = grid_point(mesh, &lower[column + 1], &columns[column + 1], lower_row, pole,
                                  vertex_data)
            index += 6
    return 0


cdef inline void set_row(Row* row, double y, double pole):
    row.y = y
    row.phi = pole * (HALF_PI - (y * PI) / 2.0)
    row.cos_phi = cos(row.phi)
    row.sin_phi = sin(row.phi)
    row.v_key = NULL


cdef inline int grid_point(CrownedOrbMesh mesh, int* known, Column* column, Row* row, double pole,
                           dict vertex_data):
    if known[0] >= 0:
        return known[0]
    return first_use(mesh, known, column, row, pole, vertex_data)


# A grid point met for the first time: its vertex, as `add_vector` gives it. A point whose conversion
# fails is handed to `add_vector` itself, which reports the error under its own name and stands the
# point as index 0, and stays unknown, so each later use fails and reports again just the same; so does
# a point whose key matches nothing.
cdef int first_use(CrownedOrbMesh mesh, int* known, Column* column, Row* row, double pole, dict vertex_data):
    cdef int index
    cdef bint matchable
    try:
        index = vertex_index_at(mesh, row.phi, column.lam, row.cos_phi, row.sin_phi, column.cos_lam,
                                column.sin_lam, vertex_data, &matchable, column.u_key, row.v_key)
    except BaseException:
        return mesh.add_vector(new_vector3(column.lam, row.y, pole), vertex_data)
    if matchable:
        known[0] = index
    return index
