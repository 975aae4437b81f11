from velk.opengl.gl cimport GLint, GLuint

# What GL holds of the framebuffer bindings and the viewport, as the velk code that changes them keeps
# it, so that a pass saves and restores them without asking GL. Code that binds framebuffers or sets
# the viewport behind velk's back calls forget_framebuffer_binding() (Context.reset_state does).
cdef struct FramebufferBinding:
    bint bindings_known
    GLint draw_framebuffer
    GLint read_framebuffer
    bint viewport_known
    GLint viewport[4]
    # The draw buffers after the first (bit i for draw buffer i) that the draw framebuffer writes, for
    # the clear to zero; -1 when not known.
    long data_buffers
    # Whether the draw framebuffer is known to be complete (a velk frame buffer, or one GL has passed).
    bint draw_complete

# The record, with the bindings and the viewport asked of GL where they are not known (never in a
# steady frame: only after a reset, or the first time).
cdef FramebufferBinding* framebuffer_binding() nogil
# The record as it is, with whatever it does not know.
cdef FramebufferBinding* known_binding() nogil
# The record with the bindings asked of GL again (the viewport as it is): for a path that would refuse
# on what is remembered, since a host may have bound a framebuffer behind velk's back.
cdef FramebufferBinding* asked_binding() nogil
# The draw buffers after the first that the bound draw framebuffer writes, asked of GL if not known.
cdef long data_draw_buffers() nogil
# The largest number of draw buffers and of colour attachments a framebuffer can have, asked of GL once.
cdef GLint max_draw_buffers() nogil
cdef GLint max_color_attachments() nogil
cdef void note_framebuffer(GLuint framebuffer, long data_buffers, bint complete) nogil
cdef void note_viewport(GLint x, GLint y, GLint width, GLint height) nogil
# A framebuffer about to be deleted: GL binds 0 where it was bound.
cdef void note_deleted_framebuffer(GLuint framebuffer) nogil
# GlError naming `operation` unless the bound draw framebuffer is complete. Asked of GL only when the
# record does not know it yet; the answer is kept until the binding changes, so a steady frame asks
# nothing. In a context without a default framebuffer, framebuffer 0 is never complete.
cdef int require_complete_draw_framebuffer(str operation) except -1
cpdef void forget_framebuffer_binding()
