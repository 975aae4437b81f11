"""The render target of a framebuffer that exists already, by default the window's (framebuffer 0).

It owns no GL object. `begin` keeps the previous viewport on GL's attribute stack, which needs a
compatibility-profile context; `end` pops it.
"""
from libc.string cimport memcpy

from velk.opengl.framebuffer_binding cimport FramebufferBinding, known_binding, note_framebuffer, note_viewport
from velk.opengl.gl cimport GLint, glBindFramebuffer, glGetIntegerv, glPopAttrib, glPushAttrib, glViewport
from velk.opengl.gl_errors cimport require_context
from velk.opengl.glconst cimport GL_ATTRIB_STACK_DEPTH, GL_FRAMEBUFFER, GL_MAX_ATTRIB_STACK_DEPTH, GL_VIEWPORT_BIT


cdef int check_size(str operation, int width, int height) except -1:
    # GL refuses a negative viewport with an error that would stay pending after begin().
    if width < 0 or height < 0:
        raise ValueError("%s: a target cannot be %d x %d pixels" % (operation, width, height))
    return 0


cdef class DefaultTarget:
    """Draws into framebuffer `framebuffer_id` with a viewport of `width` x `height` pixels."""

    def __cinit__(self, int width, int height):
        # resize() reports its refusal rather than raising it: refuse here too, so that no target is
        # made without the size it was asked for.
        check_size("DefaultTarget()", width, height)
        self.resize(width, height)
        self.framebuffer_id = 0

    cpdef void bind(self):
        glBindFramebuffer(GL_FRAMEBUFFER, self.framebuffer_id)
        self.note_bound()

    cpdef void unbind(self):
        # A host that draws into a framebuffer of its own wants that one back, not framebuffer 0.
        glBindFramebuffer(GL_FRAMEBUFFER, self.framebuffer_id)
        self.note_bound()

    cpdef void begin(self):
        # A pass is begun once and ended once: a second push would be popped by nobody, and GL's
        # attribute stack holds only a few entries.
        if self.pass_depth:
            raise RuntimeError("DefaultTarget.begin: this target's pass has begun already; end() it first")
        cdef GLint depth = 0, most = 0
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth)
        glGetIntegerv(GL_MAX_ATTRIB_STACK_DEPTH, &most)
        if most == 0:
            # Every compatibility context has a stack; with no context at all GL answers nothing.
            require_context("DefaultTarget.begin")
        if depth >= most:
            raise RuntimeError("DefaultTarget.begin: GL's attribute stack is full (%d entries); too many passes "
                               "are open" % depth)
        self.saved = known_binding()[0]
        self.bind()
        glPushAttrib(GL_VIEWPORT_BIT)
        glViewport(0, 0, self.width, self.height)
        note_viewport(0, 0, self.width, self.height)
        self.pass_depth = depth + 1

    cpdef void end(self):
        if not self.pass_depth:
            raise RuntimeError("DefaultTarget.end: this target has no pass begun")
        cdef GLint depth = 0
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth)
        if depth == 0:
            # This pass's entry is gone, or there is no context to answer at all.
            require_context("DefaultTarget.end")
        # Popping another pass's entry would hand this pass's viewport to the outer one.
        if depth != self.pass_depth:
            raise RuntimeError("DefaultTarget.end: a pass begun inside this one is still open; passes end in "
                               "the reverse order of their beginnings")
        self.pass_depth = 0
        glPopAttrib()
        cdef FramebufferBinding* binding = known_binding()
        memcpy(binding.viewport, self.saved.viewport, sizeof(binding.viewport))
        binding.viewport_known = self.saved.viewport_known
        self.unbind()

    cdef void note_bound(self):
        # The window's framebuffer draws into its one colour buffer; a host's own framebuffer may have
        # more, which the clear then asks GL about.
        note_framebuffer(self.framebuffer_id, 0 if self.framebuffer_id == 0 else -1, False)

    cpdef void resize(self, int width, int height):
        check_size("DefaultTarget.resize", width, height)
        self.width = width
        self.height = height

    cpdef void set_framebuffer_id(self, int framebuffer_id):
        self.framebuffer_id = framebuffer_id
