"""One float per pixel of a render target, kept in a GL pixel-pack buffer for picking.

`read_target` copies the red channel of a colour attachment into the buffer on the GPU, without a
round trip to host memory; `read_single` then maps the four bytes of one pixel. Rows are stored bottom
first and tightly packed, as glReadPixels delivers them under GL's default pack state.
"""
from libc.limits cimport INT_MAX
from libc.stdint cimport PTRDIFF_MAX

from velk.opengl.framebuffer_binding cimport (FramebufferBinding, asked_binding, framebuffer_binding,
                                             max_color_attachments)
from velk.opengl.gl cimport *
from velk.opengl.gl_errors cimport check_gl
from velk.opengl.gl_owner cimport owner_is_current, require_owner, serial_for_new_object
from velk.opengl.glconst cimport *


cdef class ReadbackStore:
    """A pixel-pack buffer of `width` x `height` 32-bit floats."""

    def __cinit__(self, int width, int height):
        self.gl_context = serial_for_new_object("ReadbackStore()")
        glGenBuffers(1, &self.gl_id)
        self.resize(width, height)

    def __dealloc__(self):
        if self.gl_id != 0 and owner_is_current(self.gl_context):
            glDeleteBuffers(1, &self.gl_id)

    cpdef void bind(self) except *:
        require_owner(self.gl_context, self)
        glBindBuffer(GL_PIXEL_PACK_BUFFER, self.gl_id)

    cpdef void unbind(self) except *:
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0)

    cpdef void buffer_data(self) except *:
        # Binds nothing itself: resize() has made this store's buffer the bound one.
        require_owner(self.gl_context, self)
        cdef unsigned long long size = <unsigned long long>self.width * self.height * 4
        if size > <unsigned long long>PTRDIFF_MAX:
            raise MemoryError("ReadbackStore.buffer_data: %d x %d floats exceed any buffer"
                              % (self.width, self.height))
        glBufferData(GL_PIXEL_PACK_BUFFER, <GLsizeiptr>size, NULL, GL_STREAM_READ)
        check_gl("ReadbackStore.buffer_data (%d x %d floats)" % (self.width, self.height))

    cpdef void read_target(self, GLuint target_id, GLuint width, GLuint height):
        # With a pack buffer bound, glReadPixels writes to offset 0 of it on the GPU; GL checks the
        # region against the buffer only loosely, so it is checked here before the driver writes.
        require_owner(self.gl_context, self)
        if (width > <GLuint>INT_MAX or height > <GLuint>INT_MAX
                or <unsigned long long>width * height > <unsigned long long>self.width * self.height):
            raise ValueError("ReadbackStore.read_target: a region of %d x %d pixels does not fit a store of "
                             "%d x %d" % (width, height, self.width, self.height))
        # The bindings as velk remembers them, so that a pass's end asks GL nothing (see
        # framebuffer_binding): a frame buffer's attachments after the first are its data draw buffers.
        cdef FramebufferBinding* binding = framebuffer_binding()
        if binding.read_framebuffer == 0:
            # Before refusing, ask GL: the host may have bound one with its own calls since velk's pass.
            binding = asked_binding()
        cdef GLint framebuffer = binding.read_framebuffer, attached = GL_NONE
        cdef GLint attachments = max_color_attachments()
        if framebuffer == 0:
            raise RuntimeError("ReadbackStore.read_target: no frame buffer is bound for reading "
                               "(begin the target's pass first)")
        if target_id >= <GLuint>attachments:
            raise ValueError("ReadbackStore.read_target: colour attachment %d of the driver's %d"
                             % (target_id, attachments))
        if (target_id > 0 and binding.draw_framebuffer == framebuffer and binding.data_buffers > 0
                and binding.data_buffers & (1L << target_id)):
            attached = GL_TEXTURE
        else:
            glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + target_id,
                                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &attached)
        if attached == GL_NONE:
            raise ValueError("ReadbackStore.read_target: frame buffer %d has no colour attachment %d"
                             % (framebuffer, target_id))
        glReadBuffer(GL_COLOR_ATTACHMENT0 + target_id)
        self.bind()
        glReadPixels(0, 0, width, height, GL_RED, GL_FLOAT, NULL)
        self.unbind()
        glReadBuffer(GL_NONE)
        check_gl("ReadbackStore.read_target")

    cpdef float read_single(self, int x, int y):
        # x counts from the left, y from the top; rows are stored bottom first.
        # Mapping outside the buffer fails and yields no address; reading through it would crash.
        if x < 0 or y < 0 or <unsigned int>x >= self.width or <unsigned int>y >= self.height:
            return 0.0
        cdef GLintptr offset = ((<GLintptr>self.height - y - 1) * self.width + x) * 4
        cdef float value = 0.0
        self.bind()
        cdef const float* mapped = <const float*>glMapBufferRange(GL_PIXEL_PACK_BUFFER, offset, 4, GL_MAP_READ_BIT)
        if mapped != NULL:
            value = mapped[0]
            glUnmapBuffer(GL_PIXEL_PACK_BUFFER)
        self.unbind()
        return value

    cpdef void resize(self, int width, int height) except *:
        if width < 0 or height < 0:
            raise ValueError("a read-back store cannot be %d x %d pixels" % (width, height))
        require_owner(self.gl_context, self)
        self.width = width
        self.height = height
        self.bind()
        try:
            self.buffer_data()
        except BaseException:
            # The buffer keeps its old size, or none: claim nothing that a later read could trust.
            self.width = self.height = 0
            raise
        finally:
            self.unbind()
