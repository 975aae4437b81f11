# cython: allow_none_for_extension_args=False
"""A one-degree latitude/longitude lattice on an ellipsoid of revolution."""
cimport cython
from libc.math cimport cos, sin, sqrt

from quallo.ds_math cimport double_single3_of, to_double_single3
from velk.opengl.gl cimport GLuint
from velk.scene.geometry.mesh_frame cimport (position_mappings, upload_and_describe_positions,
                                             upload_records)

cdef double DEGREE = 0.017453292519943295
cdef double HALF_PI = 1.5707963267948966
cdef double PI = 3.141592653589793
DEF ROWS = 181       # latitudes -90 to 90 degrees
DEF COLUMNS = 361    # longitudes -180 to 180 degrees, the seam meridian twice


@cython.auto_pickle(False)
@cython.no_gc
cdef class GraticuleMeshStore(MeshStore):
    """Position-only vertex store of the graticule."""

    def __cinit__(self, *args, **kwargs):
        self._vertices = RecordArray(sizeof(GraticuleVertex))

    cpdef void buffer_data(self) except *:
        upload_records(self, self._vertices)

    cpdef add(self, Vector3 position):
        cdef GraticuleVertex record
        record._position = to_double_single3(position)
        self._vertices.push(&record)

    cpdef int get_stride_size(self) except? -1:
        return sizeof(GraticuleVertex)

    @property
    def vertices(self):
        """A new list of the records as mappings, in record order."""
        return position_mappings(self._vertices)

    @property
    def raw(self):
        """The records themselves as a flat float view (hi.x, hi.y, hi.z, lo.x, lo.y, lo.z per record)."""
        return self._vertices.float_view()


@cython.auto_pickle(False)
cdef class GraticuleMesh:
    """A one-degree latitude/longitude lattice on the ellipsoid of first eccentricity `ecc` and
    equatorial radius `radius`, centred at the origin with z along the polar axis."""

    def __cinit__(self, double ecc, double radius):
        self.indexbuffer = IntIndexBuffer()
        self.mesh_store = GraticuleMeshStore()
        self.create_geometry(ecc, radius)
        self.vertex_description = upload_and_describe_positions(self.mesh_store, self.indexbuffer)
        self.vertex_array = VertexArray(self.vertex_description, self.indexbuffer)

    # Append the lattice of the given ellipsoid to the store and the index list; upload nothing.
    cpdef void create_geometry(self, double ecc, double radius):
        append_lattice(self.mesh_store._vertices, self.indexbuffer, ecc, radius)


# The store of a mesh is always exactly a GraticuleMeshStore (its `add` has no override), so records are
# written straight into its array. Every sine and cosine depends on the row or on the column alone and
# is taken once per row or column, and the products are formed in the same order as for one vertex at a
# time, so the records are bit for bit those of the direct formulas.
@cython.cdivision(True)
@cython.boundscheck(False)
@cython.wraparound(False)
cdef int append_lattice(RecordArray records, IntIndexBuffer indices, double ecc, double radius) except -1:
    cdef double e2 = ecc * ecc
    cdef double cos_lam[COLUMNS]
    cdef double sin_lam[COLUMNS]
    cdef double phi, lam, sin_phi, cos_phi, d, n, z
    cdef GraticuleVertex* row_records
    cdef GLuint* index
    cdef GLuint i
    cdef int lat, lon, row, col
    records.reserve(records.count + ROWS * COLUMNS)
    for lon in range(COLUMNS):
        lam = lon * DEGREE - PI
        cos_lam[lon] = cos(lam)
        sin_lam[lon] = sin(lam)
    for lat in range(ROWS):
        phi = lat * DEGREE - HALF_PI
        sin_phi = sin(phi)
        cos_phi = cos(phi)
        d = sqrt(1.0 - (e2 * sin_phi) * sin_phi)
        if d == 0.0:
            raise ZeroDivisionError("float division")
        n = radius / d
        z = ((1.0 - e2) * n) * sin_phi
        row_records = <GraticuleVertex*>records.extend(COLUMNS)
        for lon in range(COLUMNS):
            row_records[lon]._position = double_single3_of(n * (cos_lam[lon] * cos_phi),
                                                           n * (cos_phi * sin_lam[lon]), z)
    index = indices.extend(6 * (ROWS - 1) * (COLUMNS - 1))
    for row in range(ROWS - 1):
        for col in range(COLUMNS - 1):
            i = col + row * COLUMNS
            index[0] = i
            index[1] = i + COLUMNS
            index[2] = i + 1
            index[3] = i + 1
            index[4] = i + COLUMNS
            index[5] = i + COLUMNS + 1
            index += 6
    return 0
