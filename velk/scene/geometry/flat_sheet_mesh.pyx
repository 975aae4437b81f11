# cython: allow_none_for_extension_args=False
"""The unit flat sheet: a square of two triangles in the plane z = 0."""
cimport cython

from velk.scene.geometry.mesh_frame cimport emit_quad, emit_triangle, upload_and_describe_positions


@cython.auto_pickle(False)
cdef class PlaneMeshStore(PositionMeshStore):
    """Position-only vertex store of the flat sheet."""


@cython.auto_pickle(False)
cdef class FlatSheetMesh:
    """The square with corners at x, y = -1 and 1 in the plane z = 0, facing +z."""

    # Takes no parameters; arguments are ignored so that subclasses may declare their own.
    def __cinit__(self, *args, **kwargs):
        self.vertex_count = 0
        self.index_count = 0
        self.indexbuffer = IntIndexBuffer()
        self.mesh_store = PlaneMeshStore()
        self.add_vertices(Vector3(-1.0, -1.0, 0.0), Vector3(1.0, -1.0, 0.0),
                          Vector3(-1.0, 1.0, 0.0), Vector3(1.0, 1.0, 0.0))
        self.vertex_description = upload_and_describe_positions(self.mesh_store, self.indexbuffer)
        self.vertex_array = VertexArray(self.vertex_description, self.indexbuffer)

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
