# cython: allow_none_for_extension_args=False
"""The closed surface of a view frustum, as six quads."""
cimport cython
from libc.math cimport tan

from quallo.ds_math cimport to_double_single3
from velk.scene.geometry.mesh_frame cimport (add_quad_indices, add_triangle_indices, position_mappings,
                                             upload_and_describe_positions, upload_records)


@cython.auto_pickle(False)
@cython.no_gc
cdef class FrustumMeshStore(MeshStore):
    """Position-only vertex store of the view pyramid."""

    def __cinit__(self, *args, **kwargs):
        self._vertices = RecordArray(sizeof(FrustumVertex))

    cpdef void buffer_data(self) except *:
        upload_records(self, self._vertices)

    cpdef add(self, Vector3 position):
        cdef FrustumVertex record
        record._position = to_double_single3(position)
        self._vertices.push(&record)

    cpdef int get_stride_size(self) except? -1:
        return sizeof(FrustumVertex)

    @property
    def vertices(self):
        """A new list of the records as mappings, in record order."""
        return position_mappings(self._vertices)

    @property
    def raw(self):
        """The records themselves as a flat float view (hi.x, hi.y, hi.z, lo.x, lo.y, lo.z per record)."""
        return self._vertices.float_view()


@cython.auto_pickle(False)
cdef class ViewPyramidMesh:
    """A frustum with its apex at the origin, opening along +z.

    Its near rectangle (left, right, bottom, top) lies in the plane z = near; the far rectangle is the
    near one scaled by far / near about the origin, in the plane z = far.
    """

    def __cinit__(self, double left, double right, double bottom, double top, double near, double far):
        self.left = left
        self.right = right
        self.bottom = bottom
        self.top = top
        self.near = near
        self.far = far
        self.vertex_count = 0
        self.index_count = 0
        self.indexbuffer = IntIndexBuffer()
        self.mesh_store = FrustumMeshStore()
        cdef double s = far / near
        cdef Vector3 c0 = Vector3(left, bottom, near)
        cdef Vector3 c1 = Vector3(s * left, s * bottom, far)
        cdef Vector3 c2 = Vector3(right, bottom, near)
        cdef Vector3 c3 = Vector3(s * right, s * bottom, far)
        cdef Vector3 c4 = Vector3(left, top, near)
        cdef Vector3 c5 = Vector3(s * left, s * top, far)
        cdef Vector3 c6 = Vector3(right, top, near)
        cdef Vector3 c7 = Vector3(s * right, s * top, far)
        self.add_vertices(c0, c1, c2, c3)  # bottom
        self.add_vertices(c4, c6, c5, c7)  # top
        self.add_vertices(c0, c4, c1, c5)  # left
        self.add_vertices(c2, c3, c6, c7)  # right
        self.add_vertices(c0, c2, c4, c6)  # near
        self.add_vertices(c1, c5, c3, c7)  # far
        self.vertex_description = upload_and_describe_positions(self.mesh_store, self.indexbuffer)
        self.vertex_array = VertexArray(self.vertex_description, self.indexbuffer)

    # The frustum of a vertical field of view (the full angle, radians) and a width / height ratio.
    @staticmethod
    def create_from_fov_aspect(double vertical_fov_rad, double aspect_ratio, double near, double far):
        cdef double tangent = tan(vertical_fov_rad * 0.5)
        cdef double height = tangent * near
        cdef double width = height * aspect_ratio
        return ViewPyramidMesh(-width, width, -height, height, near, far)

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
