# cython: allow_none_for_extension_args=False
"""The unit flat sheet: a square of two triangles in the plane z = 0."""
cimport cython

from quallo.ds_math cimport to_double_single3
from velk.scene.geometry.mesh_frame cimport (add_quad_indices, add_triangle_indices, position_mappings,
                                             upload_and_describe_positions, upload_records)


@cython.auto_pickle(False)
@cython.no_gc
cdef class PlaneMeshStore(MeshStore):
    """Position-only vertex store of the flat sheet."""

    def __cinit__(self, *args, **kwargs):
        self._vertices = RecordArray(sizeof(PlaneVertex))

    cpdef void buffer_data(self) except *:
        upload_records(self, self._vertices)

    cpdef add(self, Vector3 position):
        cdef PlaneVertex record
        record._position = to_double_single3(position)
        self._vertices.push(&record)

    cpdef int get_stride_size(self) except? -1:
        return sizeof(PlaneVertex)

    @property
    def vertices(self):
        """A new list of the records as mappings, in record order."""
        return position_mappings(self._vertices)

    @property
    def raw(self):
        """The records themselves as a flat float view (hi.x, hi.y, hi.z, lo.x, lo.y, lo.z per record)."""
        return self._vertices.float_view()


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
