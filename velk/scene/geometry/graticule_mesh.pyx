# cython: allow_none_for_extension_args=False
"""A one-degree latitude/longitude lattice on an ellipsoid of revolution."""
cimport cython
from libc.math cimport cos, sin, sqrt

from quallo.ds_math cimport to_double_single3
from quallo.vector3 cimport new_vector3
from velk.scene.geometry.mesh_frame cimport (position_mappings, upload_and_describe_positions,
                                             upload_records)

cdef double DEGREE = 0.017453292519943295
cdef double HALF_PI = 1.5707963267948966
cdef double PI = 3.141592653589793
cdef int ROWS = 181          # latitudes -90 to 90 degrees
cdef int COLUMNS = 361       # longitudes -180 to 180 degrees, the seam meridian twice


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
        cdef GraticuleMeshStore store = self.mesh_store
        cdef IntIndexBuffer indices = self.indexbuffer
        cdef double e2 = ecc * ecc
        cdef double phi, lam, d, n
        cdef unsigned int i
        cdef int lat, lon, row, col
        # The store only reads the position (to split it into high and low floats), so one vector
        # carries every vertex instead of a new one per vertex.
        cdef Vector3 position = new_vector3(0.0, 0.0, 0.0)
        store._vertices.reserve(store._vertices.count + ROWS * COLUMNS)
        for lat in range(ROWS):
            phi = lat * DEGREE - HALF_PI
            for lon in range(COLUMNS):
                lam = lon * DEGREE - PI
                d = sqrt(1.0 - (e2 * sin(phi)) * sin(phi))
                n = radius / d
                position.x = n * (cos(lam) * cos(phi))
                position.y = n * (cos(phi) * sin(lam))
                position.z = ((1.0 - e2) * n) * sin(phi)
                store.add(position)
        for row in range(ROWS - 1):
            for col in range(COLUMNS - 1):
                i = col + row * COLUMNS
                indices.add(i)
                indices.add(i + COLUMNS)
                indices.add(i + 1)
                indices.add(i + 1)
                indices.add(i + COLUMNS)
                indices.add(i + COLUMNS + 1)
