from velk.opengl.framebuffer_binding cimport FramebufferBinding


cdef class DefaultTarget:
    # What begin() replaced, as velk knew it; GL's attribute stack holds the viewport itself.
    cdef FramebufferBinding saved
    cdef int width
    cdef int height
    cdef int framebuffer_id
    # Between begin() and end(): the depth of GL's attribute stack with this pass's entry on top, else 0.
    cdef int pass_depth
    cpdef void bind(self)
    cpdef void unbind(self)
    cpdef void begin(self)
    cpdef void end(self)
    cpdef void resize(self, int width, int height)
    cpdef void set_framebuffer_id(self, int framebuffer_id)
    cdef void note_bound(self)
