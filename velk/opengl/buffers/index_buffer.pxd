from libcpp.vector cimport vector
from velk.opengl.gl cimport GLuint

# 32-bit unsigned indices (GL_UNSIGNED_INT) held on the host and uploaded whole by buffer_data.
# A vertex array records `gl_id` as its element buffer, so it draws whatever was uploaded last;
# len() counts the indices held, which may be ahead of the upload.
cdef class IntIndexBuffer:
    cdef readonly GLuint gl_id
    # The serial of the GL context the buffer was made in (gl_owner.pxd).
    cdef unsigned int gl_context
    cdef vector[GLuint] _indices
    # How many indices the last buffer_data() uploaded: what a draw can read.
    cdef readonly size_t uploaded_count
    cpdef void add(self, GLuint index) except *
    cpdef void clear(self) except *
    cpdef void buffer_data(self) except *
    # Append `count` indices left for the caller to fill, and return the address of the first of them
    # (valid until the list next grows). MemoryError leaves the list as it was.
    cdef GLuint* extend(self, size_t count) except? NULL
