"""Base class of every vertex store: the owner of one GL vertex buffer name."""
cimport cython

from velk.opengl.gl cimport glBindBuffer, glDeleteBuffers, glGenBuffers
from velk.opengl.gl_owner cimport owner_is_current, require_owner, serial_for_new_object
from velk.opengl.glconst cimport GL_ARRAY_BUFFER


@cython.auto_pickle(False)
cdef class MeshStore:
    """One GL buffer for vertex data (GL_ARRAY_BUFFER); derived stores hold the records and upload them."""

    # Any arguments are accepted so that derived classes, Python ones included, choose their own.
    def __cinit__(self, *args, **kwargs):
        self._gl_context = serial_for_new_object(type(self).__name__ + "()")
        glGenBuffers(1, &self._gl_id)

    # Cython sets a pending exception aside around this and keeps the object alive during the call.
    def __dealloc__(self):
        if self._gl_id != 0 and owner_is_current(self._gl_context):
            glDeleteBuffers(1, &self._gl_id)

    @property
    def gl_id(self):
        """Name of the GL buffer object."""
        return self._gl_id

    cpdef void bind(self) except *:
        require_owner(self._gl_context, self)
        glBindBuffer(GL_ARRAY_BUFFER, self._gl_id)

    cpdef void unbind(self) except *:
        glBindBuffer(GL_ARRAY_BUFFER, 0)

    cpdef void buffer_data(self) except *:
        raise NotImplementedError
