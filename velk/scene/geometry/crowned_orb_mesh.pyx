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

from quallo.ds_math cimport to_double_single3
from quallo.vector3 cimport new_vector3
from velk.opengl.buffers.record_layout cimport RecordLayout
from velk.scene.geometry.mesh_frame cimport upload_and_describe, upload_records

cdef double HALF_PI = 1.5707963267948966
cdef double PI = 3.141592653589793
cdef double THREE_HALVES_PI = 4.71238898038469
cdef double TWO_PI = 6.283185307179586
# 2 ** depth grid rows must fit a signed 32-bit integer.
cdef int MAX_DEPTH = 30

cdef extern from "vertex_table.h" namespace "velk_geometry" nogil:
    cdef struct VertexKey:
        double values[5]
    cdef cppclass VertexTable:
        pass
    int vertex_table_find(const VertexTable& table, const VertexKey& key)
    void vertex_table_insert(VertexTable& table, const VertexKey& key, int index) except +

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
cdef inline int vertex_index(CrownedOrbMesh mesh, double phi, double lam, dict vertex_data) except? -1:
    cdef double c = cos(phi)
    cdef double s = sin(phi)
    cdef double cc = cos(lam) * c
    cdef double sc = sin(lam) * c
    cdef double n = mesh.radius / sqrt(1.0 - mesh.ecc_squared * s * s)
    cdef double x = n * cc
    cdef double y = n * sc
    cdef double z = ((1.0 - mesh.ecc_squared) * n) * s
    cdef float u = <float>(lam / TWO_PI)
    cdef float v = <float>(0.5 - phi / PI)
    cdef VertexKey fast_key
    cdef int index
    if vertex_data is _private_table_dict:
        fast_key.values[:] = [x, y, z, u, v]
        index = vertex_table_find(_private_table[0], fast_key)
        if index < 0:
            index = append_vertex(mesh, x, y, z, cc, sc, s, u, v)
            vertex_table_insert(_private_table[0], fast_key, index)
        return index
    key = (x, y, z, <double>u, <double>v)
    stored = vertex_data.get(key)
    if stored is not None:
        return stored
    index = append_vertex(mesh, x, y, z, cc, sc, s, u, v)
    vertex_data[key] = index
    return index


cdef inline int append_vertex(CrownedOrbMesh mesh, double x, double y, double z, double cc, double sc,
                              double s, float u, float v) except? -1:
    cdef CrownedOrbVertex record
    record._position = to_double_single3(new_vector3(x, y, z))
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
    `radius`, subdivision `depth` (2 ** depth grid rows per quarter meridian and columns per quadrant)."""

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
            raise OverflowError("depth %d gives more grid rows than a 32-bit integer holds" % depth)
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
        for row in range(self.first_grid_row, self.grid_rows):
            for column in range(self.grid_rows):
                self.add_quad(lon0, row, column, pole, vertex_data)
        return 0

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
        return vertex_index(self, phi, point.x, vertex_data)

    @cython.nonecheck(True)
    cdef int convert(self, Vector3 point, dict vertex_data):
        # Cap rows: latitude falls with the square of the row number, so rows crowd towards the pole.
        cdef double phi = point.z * (HALF_PI - (point.y * point.y / (self.cap_rows * self.cap_rows))
                                     * (self.cap_fraction * HALF_PI))
        return vertex_index(self, phi, point.x, vertex_data)

    # Append the whole mesh to the store and the index list, sharing vertices among its own points.
    cpdef void create_geometry(self):
        global _private_table, _private_table_dict
        cdef dict vertex_data = {}
        cdef VertexTable table
        # Saved and restored, so that a mesh built while this one builds (from a finaliser that runs
        # during an allocation, say) leaves this one's table in place.
        cdef VertexTable* outer_table = _private_table
        cdef dict outer_dict = _private_table_dict
        cdef double pole
        if type(self) is CrownedOrbMesh:
            _private_table = &table
            _private_table_dict = vertex_data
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
        cdef Vector3 down = new_vector3(0.0, 1.0, 0.0)
        cdef Vector3 o1 = v1.add(down)
        cdef Vector3 o2 = v2.add(down)
        cdef Vector3 vm = o1.add(o2).multiply(0.5)
        cdef Vector3 e1, em, e2
        add_cap_triangle(self, v1, v2, vm, vertex_data)
        add_cap_triangle(self, v1, vm, o1, vertex_data)
        add_cap_triangle(self, o2, vm, v2, vertex_data)
        e1 = o1.add(down)
        em = vm.add(down)
        e2 = o2.add(down)
        add_cap_triangle(self, o1, vm, e1, vertex_data)
        add_cap_triangle(self, e1, vm, em, vertex_data)
        add_cap_triangle(self, vm, o2, em, vertex_data)
        add_cap_triangle(self, em, o2, e2, vertex_data)
        if depth > 0:
            self.split(e1, em, depth - 1, vertex_data)
            self.split(em, e2, depth - 1, vertex_data)


cdef inline int add_cap_triangle(CrownedOrbMesh mesh, Vector3 a, Vector3 b, Vector3 c,
                                 dict vertex_data) except -1:
    mesh.indexbuffer.add(mesh.convert(a, vertex_data))
    mesh.indexbuffer.add(mesh.convert(b, vertex_data))
    mesh.indexbuffer.add(mesh.convert(c, vertex_data))
    return 0
