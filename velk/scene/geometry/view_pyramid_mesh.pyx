# cython: allow_none_for_extension_args=False
"""The closed surface of a view frustum, as six quads."""
cimport cython
from libc.math cimport tan

from velk.scene.geometry.mesh_frame cimport emit_quad, emit_triangle, upload_and_describe_positions


@cython.auto_pickle(False)
cdef class FrustumMeshStore(PositionMeshStore):
    """Position-only vertex store of the view pyramid."""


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

    @staticmethod
    def create_from_fov_aspect(double vertical_fov_rad, double aspect_ratio, double near, double far):
        """The frustum of a vertical field of view (full angle, radians) and a width/height ratio."""
        cdef double tangent = tan(vertical_fov_rad * 0.5)
        cdef double height = tangent * near
        cdef double width = height * aspect_ratio
        return ViewPyramidMesh(-width, width, -height, height, near, far)

    cpdef void add_vertices(self, Vector3 v0, Vector3 v1, Vector3 v2, Vector3 v3):
        """Append the quad (v0, v1, v2), (v1, v3, v2) as four new records; upload nothing."""
        emit_quad(self.mesh_store, self.indexbuffer, self.vertex_count, v0, v1, v2, v3)
        self.vertex_count += 4
        self.index_count += 6

    cpdef void add_single(self, Vector3 v0, Vector3 v1, Vector3 v2):
        """Append the triangle (v0, v1, v2) as three new records; upload nothing."""
        emit_triangle(self.mesh_store, self.indexbuffer, self.vertex_count, v0, v1, v2)
        self.vertex_count += 3
        self.index_count += 3
