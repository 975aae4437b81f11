from velk.opengl.gl cimport GLuint

# Base of every vertex store: owns one GL buffer name for vertex data (GL_ARRAY_BUFFER).
# Derived stores keep these three slots first, append their own fields after `_gl_id` and their own
# operations after `buffer_data`, and override `buffer_data` to upload their records
# (bind() through the table, one glBufferData over the whole record array, unbind() through the table).
cdef class MeshStore:
    cdef GLuint _gl_id
    # The serial of the GL context the buffer was made in (gl_owner.pxd); bind() refuses another.
    cdef unsigned int _gl_context
    cpdef void bind(self) except *
    cpdef void unbind(self) except *
    cpdef void buffer_data(self) except *
