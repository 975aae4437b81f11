"""Vertex stores of the host layer's own record types."""
cimport cython

from quallo.math_structs cimport float3
from quallo.vector3f cimport Vector3f
from velk.opengl.buffers.mesh_store cimport MeshStore
from velk.opengl.gl cimport glBufferData
from velk.opengl.gl_errors cimport check_gl
from velk.opengl.glconst cimport GL_ARRAY_BUFFER, GL_STATIC_DRAW
from quallo.arguments cimport refuse_none


@cython.auto_pickle(False)
cdef class PosMeshStore(MeshStore):
    """Positions only: one packed float3 (12 bytes) per record; len() is the record count."""

    def __cinit__(self, *args, **kwargs):
        pass

    def __len__(self):
        return self._vertices.size()

    @property
    def vertices(self):
        """A new list of the records as dicts with keys x, y, z."""
        return self._vertices

    cpdef void buffer_data(self) except *:
        """Replace the GL copy with every record held."""
        self.bind()
        glBufferData(GL_ARRAY_BUFFER, self._vertices.size() * sizeof(float3),
                     self._vertices.data() if not self._vertices.empty() else NULL, GL_STATIC_DRAW)
        self.unbind()
        check_gl("PosMeshStore.buffer_data (%d records)" % self._vertices.size())

    cpdef void add(self, Vector3f position) except *:
        """Append one record."""
        refuse_none(position, "position", Vector3f)
        self._vertices.push_back(position.data)

    cpdef int get_stride_size(self):
        """Bytes per record."""
        return sizeof(float3)
