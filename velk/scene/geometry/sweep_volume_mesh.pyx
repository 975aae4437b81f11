# cython: allow_none_for_extension_args=False
"""The surface of the volume swept between azimuth, elevation and range limits, rounded or flat."""
cimport cython
from libc.math cimport cos, sin

from quallo.ds_math cimport to_double_single3
from quallo.vector3 cimport new_vector3
from velk.scene.geometry.mesh_frame cimport (add_quad_indices, add_triangle_indices,
                                             position_mappings, upload_and_describe_positions, upload_records)

cdef double HALF_PI = 1.5707963267948966
cdef double TWO_PI = 6.283185307179586
# Below this an angle or range counts as reaching its limit (zenith, full turn, origin).
cdef double EPSILON = 1e-7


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
cdef inline int add_flat_cap_facet(SweepVolumeMesh mesh, double a0, double a1, double range_,
                                   double top_sine, bint fan) except -1:
    if fan:
        mesh.add_single(flat_point(a0, mesh.el_min, range_, top_sine),
                        new_vector3(0.0, top_sine * range_, 0.0),
                        flat_point(a1, mesh.el_min, range_, top_sine))
    else:
        mesh.add_vertices(flat_point(a0, mesh.el_min, range_, top_sine),
                          flat_point(a0, mesh.el_max, range_, top_sine),
                          flat_point(a1, mesh.el_min, range_, top_sine),
                          flat_point(a1, mesh.el_max, range_, top_sine))
    return 0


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
        for i in range(self.az_precision):
            a0 = step * i + self.az_min
            a1 = step * (i + 1) + self.az_min
            self.add_vertices(rounded_point(a0, self.el_min, self.near_range),
                              rounded_point(a0, self.el_min, self.far_range),
                              rounded_point(a1, self.el_min, self.near_range),
                              rounded_point(a1, self.el_min, self.far_range))
            if HALF_PI - self.el_max > EPSILON:
                self.add_vertices(rounded_point(a0, self.el_max, self.near_range),
                                  rounded_point(a0, self.el_max, self.far_range),
                                  rounded_point(a1, self.el_max, self.near_range),
                                  rounded_point(a1, self.el_max, self.far_range))

    # Rounded azimuth walls: one quad per elevation step at az_min, then at az_max.
    cpdef void build_y_faces(self):
        cdef double step = (self.el_max - self.el_min) / self.el_precision
        cdef double e0, e1
        cdef int j
        for j in range(self.el_precision):
            e0 = step * j + self.el_min
            e1 = step * (j + 1) + self.el_min
            self.add_vertices(rounded_point(self.az_min, e0, self.near_range),
                              rounded_point(self.az_min, e0, self.far_range),
                              rounded_point(self.az_min, e1, self.near_range),
                              rounded_point(self.az_min, e1, self.far_range))
            self.add_vertices(rounded_point(self.az_max, e0, self.near_range),
                              rounded_point(self.az_max, e0, self.far_range),
                              rounded_point(self.az_max, e1, self.near_range),
                              rounded_point(self.az_max, e1, self.far_range))

    # Rounded range caps: per azimuth and elevation step a near quad (away from the origin) and a far one.
    cpdef void build_z_faces(self):
        cdef double az_step = (self.az_max - self.az_min) / self.az_precision
        cdef double el_step = (self.el_max - self.el_min) / self.el_precision
        cdef bint near_cap = self.near_range >= EPSILON
        cdef double a0, a1, e0, e1
        cdef int i, j
        for i in range(self.az_precision):
            a0 = az_step * i + self.az_min
            a1 = az_step * (i + 1) + self.az_min
            for j in range(self.el_precision):
                e0 = el_step * j + self.el_min
                e1 = el_step * (j + 1) + self.el_min
                if near_cap:
                    self.add_vertices(rounded_point(a0, e0, self.near_range),
                                      rounded_point(a0, e1, self.near_range),
                                      rounded_point(a1, e0, self.near_range),
                                      rounded_point(a1, e1, self.near_range))
                self.add_vertices(rounded_point(a0, e0, self.far_range),
                                  rounded_point(a0, e1, self.far_range),
                                  rounded_point(a1, e0, self.far_range),
                                  rounded_point(a1, e1, self.far_range))

    # Flat elevation strips: one quad per azimuth step at el_min, and at el_max below the zenith.
    cpdef void build_x_flat_faces(self):
        cdef double step = (self.az_max - self.az_min) / self.az_precision
        cdef double top_sine = sin(self.el_max)
        cdef double a0, a1
        cdef int i
        for i in range(self.az_precision):
            a0 = step * i + self.az_min
            a1 = step * (i + 1) + self.az_min
            self.add_vertices(flat_point(a0, self.el_min, self.near_range, top_sine),
                              flat_point(a0, self.el_min, self.far_range, top_sine),
                              flat_point(a1, self.el_min, self.near_range, top_sine),
                              flat_point(a1, self.el_min, self.far_range, top_sine))
            if HALF_PI - self.el_max > EPSILON:
                self.add_vertices(flat_point(a0, self.el_max, self.near_range, top_sine),
                                  flat_point(a0, self.el_max, self.far_range, top_sine),
                                  flat_point(a1, self.el_max, self.near_range, top_sine),
                                  flat_point(a1, self.el_max, self.far_range, top_sine))

    # Flat azimuth walls: one quad at az_min, one at az_max.
    cpdef void build_y_flat_faces(self):
        cdef double top_sine = sin(self.el_max)
        self.add_vertices(flat_point(self.az_min, self.el_min, self.near_range, top_sine),
                          flat_point(self.az_min, self.el_min, self.far_range, top_sine),
                          flat_point(self.az_min, self.el_max, self.near_range, top_sine),
                          flat_point(self.az_min, self.el_max, self.far_range, top_sine))
        self.add_vertices(flat_point(self.az_max, self.el_min, self.near_range, top_sine),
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
        for i in range(self.az_precision):
            a0 = step * i + self.az_min
            a1 = step * (i + 1) + self.az_min
            if near_cap:
                add_flat_cap_facet(self, a0, a1, self.near_range, top_sine, fan)
            add_flat_cap_facet(self, a0, a1, self.far_range, top_sine, fan)

    # The quad (v0, v1, v2), (v1, v3, v2) as four new records. Nothing is uploaded: after construction
    # only the host copies grow. The counters move only once every step has succeeded.
    cpdef void add_vertices(self, Vector3 v0, Vector3 v1, Vector3 v2, Vector3 v3):
        self.mesh_store.add(v0)
        self.mesh_store.add(v1)
        self.mesh_store.add(v2)
        self.mesh_store.add(v3)
        add_quad_indices(self.indexbuffer, self.vertex_count)
        self.vertex_count += 4
        self.index_count += 6

    # The triangle (v0, v1, v2) as three new records, likewise.
    cpdef void add_single(self, Vector3 v0, Vector3 v1, Vector3 v2):
        self.mesh_store.add(v0)
        self.mesh_store.add(v1)
        self.mesh_store.add(v2)
        add_triangle_indices(self.indexbuffer, self.vertex_count)
        self.vertex_count += 3
        self.index_count += 3
