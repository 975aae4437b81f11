from velk.opengl.gl cimport GLuint


cdef class ReadbackStore:
    cdef GLuint gl_id
    # The serial of the GL context the buffer was made in (gl_owner.pxd).
    cdef unsigned int gl_context
    cdef unsigned int width
    cdef unsigned int height
    cpdef void bind(self) except *
    cpdef void unbind(self) except *
    cpdef void buffer_data(self) except *
    cpdef void read_target(self, GLuint target_id, GLuint width, GLuint height)
    cpdef float read_single(self, int x, int y)
    cpdef void resize(self, int width, int height) except *
