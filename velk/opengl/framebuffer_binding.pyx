"""The framebuffer bindings and viewport of the current GL context, remembered instead of asked.

A frame then asks GL nothing: the target's begin() saves what this record holds and end() puts it
back, and the clear knows which draw buffers hold data. Everything that velk binds or sets keeps it
up to date; a reset of the draw context, or another GL context becoming current, forgets it.
"""
from velk.opengl.gl cimport GLenum, glCheckFramebufferStatus, glGetIntegerv
from velk.opengl.gl_owner cimport add_gl_switch_hook
from velk.opengl.glconst cimport (GL_DRAW_BUFFER0, GL_DRAW_FRAMEBUFFER, GL_DRAW_FRAMEBUFFER_BINDING,
                                  GL_FRAMEBUFFER_COMPLETE, GL_FRAMEBUFFER_UNDEFINED, GL_MAX_COLOR_ATTACHMENTS,
                                  GL_MAX_DRAW_BUFFERS, GL_NONE, GL_READ_FRAMEBUFFER_BINDING, GL_VIEWPORT)
from velk.opengl.gl_errors import GlError

cdef FramebufferBinding _binding
_binding.bindings_known = False
_binding.viewport_known = False
_binding.data_buffers = -1
_binding.draw_complete = False
cdef GLint _max_draw_buffers = 0
cdef GLint _max_color_attachments = 0
cdef str NO_DEFAULT_FRAMEBUFFER = (": the context has no default framebuffer, so nothing can be drawn or "
                                   "cleared until a pass on a render target begins")


cdef FramebufferBinding* framebuffer_binding() nogil:
    if not _binding.bindings_known:
        _binding.draw_complete = False
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &_binding.draw_framebuffer)
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &_binding.read_framebuffer)
        _binding.bindings_known = True
    if not _binding.viewport_known:
        glGetIntegerv(GL_VIEWPORT, _binding.viewport)
        _binding.viewport_known = True
    return &_binding


cdef FramebufferBinding* known_binding() nogil:
    return &_binding


cdef FramebufferBinding* asked_binding() nogil:
    cdef FramebufferBinding remembered = _binding
    _binding.bindings_known = False
    framebuffer_binding()
    if remembered.bindings_known and _binding.draw_framebuffer == remembered.draw_framebuffer:
        # The same draw framebuffer: what is known of its draw buffers still holds.
        _binding.draw_complete = remembered.draw_complete
    else:
        _binding.data_buffers = -1
    return &_binding


cdef long data_draw_buffers() nogil:
    cdef GLint draw_buffer
    cdef GLint index
    if _binding.data_buffers < 0:
        _binding.data_buffers = 0
        for index in range(1, max_draw_buffers()):
            draw_buffer = GL_NONE
            glGetIntegerv(GL_DRAW_BUFFER0 + index, &draw_buffer)
            if draw_buffer != GL_NONE:
                _binding.data_buffers |= 1L << index
    return _binding.data_buffers


cdef GLint max_draw_buffers() nogil:
    global _max_draw_buffers
    if _max_draw_buffers == 0:
        glGetIntegerv(GL_MAX_DRAW_BUFFERS, &_max_draw_buffers)
    return _max_draw_buffers


cdef GLint max_color_attachments() nogil:
    global _max_color_attachments
    if _max_color_attachments == 0:
        glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &_max_color_attachments)
    return _max_color_attachments


cdef void note_framebuffer(GLuint framebuffer, long data_buffers, bint complete) nogil:
    _binding.draw_framebuffer = _binding.read_framebuffer = <GLint>framebuffer
    _binding.bindings_known = True
    _binding.data_buffers = data_buffers
    _binding.draw_complete = complete


cdef void note_viewport(GLint x, GLint y, GLint width, GLint height) nogil:
    _binding.viewport[0] = x
    _binding.viewport[1] = y
    _binding.viewport[2] = width
    _binding.viewport[3] = height
    _binding.viewport_known = True


cdef void note_deleted_framebuffer(GLuint framebuffer) nogil:
    if framebuffer == 0 or not _binding.bindings_known:
        return
    if _binding.draw_framebuffer == <GLint>framebuffer:
        _binding.draw_framebuffer = 0
        _binding.data_buffers = -1
        _binding.draw_complete = False
    if _binding.read_framebuffer == <GLint>framebuffer:
        _binding.read_framebuffer = 0


cdef int require_complete_draw_framebuffer(str operation) except -1:
    cdef FramebufferBinding* binding = framebuffer_binding()
    cdef GLenum status
    if binding.draw_complete:
        return 0
    status = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER)
    if status != GL_FRAMEBUFFER_COMPLETE:
        raise GlError("%s: the bound framebuffer is not complete (status 0x%x)%s" % (
            operation, status, NO_DEFAULT_FRAMEBUFFER if status == GL_FRAMEBUFFER_UNDEFINED else ""))
    # Kept until the binding changes: the bindings are known by now.
    binding.draw_complete = True
    return 0


cdef void forget_binding_record() nogil:
    _binding.bindings_known = False
    _binding.viewport_known = False
    _binding.data_buffers = -1
    _binding.draw_complete = False


cpdef void forget_framebuffer_binding():
    """Forget the framebuffer bindings and viewport that velk remembers: call it after binding
    framebuffers or setting the viewport with GL calls of your own (Context.reset_state() does)."""
    forget_binding_record()


# What was remembered belongs to the context it was taken in.
add_gl_switch_hook(forget_binding_record)
