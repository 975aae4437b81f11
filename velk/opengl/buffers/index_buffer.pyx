"""Index lists for indexed draws."""
cimport cython

from velk.opengl.gl cimport GLuint, glBindBuffer, glBufferData, glDeleteBuffers, glGenBuffers
from velk.opengl.gl_errors cimport check_gl
from velk.opengl.gl_owner cimport owner_is_current, require_owner, serial_for_new_object
from velk.opengl.glconst cimport GL_COPY_WRITE_BUFFER, GL_STATIC_DRAW


@cython.auto_pickle(False)
cdef class IntIndexBuffer:
    """32-bit unsigned indices kept on the host and uploaded whole into one GL buffer.

    A vertex array refers to the buffer by name, so it draws whatever was uploaded last.
    """

    def __cinit__(self, *args, **kwargs):
        self.gl_context = serial_for_new_object(type(self).__name__ + "()")
        glGenBuffers(1, &self.gl_id)

    def __dealloc__(self):
        if self.gl_id != 0 and owner_is_current(self.gl_context):
            glDeleteBuffers(1, &self.gl_id)

    def __len__(self):
        return self._indices.size()

    @property
    def indices(self):
        """A new list of the indices held."""
        return self._indices

    cpdef void add(self, GLuint index) except *:
        """Append one index; nothing reaches GL until buffer_data()."""
        self._indices.push_back(index)

    cdef GLuint* extend(self, size_t count) except? NULL:
        cdef size_t first = self._indices.size()
        self._indices.resize(first + count)
        return self._indices.data() + first

    cpdef void clear(self) except *:
        """Forget every index; the uploaded copy stays until the next buffer_data()."""
        self._indices.clear()

    cpdef void buffer_data(self) except *:
        """Replace the GL copy with every index held."""
        # The element-array binding belongs to whichever vertex array is bound; uploading through the
        # copy-write target leaves every vertex array as it is.
        require_owner(self.gl_context, self)
        glBindBuffer(GL_COPY_WRITE_BUFFER, self.gl_id)
        glBufferData(GL_COPY_WRITE_BUFFER, self._indices.size() * sizeof(GLuint),
                     self._indices.data() if not self._indices.empty() else NULL, GL_STATIC_DRAW)
        self.uploaded_count = self._indices.size()
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0)
        check_gl("IntIndexBuffer.buffer_data (%d indices)" % self._indices.size())
