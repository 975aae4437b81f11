"""A framebuffer object drawing into textures: named colour attachments and a depth-stencil texture.

GL cannot complete a framebuffer of zero pixels, so the attachments keep at least one texel in each
direction; `width` and `height`, and the viewport that `begin` sets, stay what was asked for. A target
resized to nothing, such as a minimised window's, then draws nothing instead of raising GL errors.
"""
from velk.opengl.buffers.texture cimport Texture2D, TextureParameter2D
from velk.opengl.framebuffer_binding cimport (framebuffer_binding, max_color_attachments, note_deleted_framebuffer,
                                              note_framebuffer, note_viewport)
from velk.opengl.gl cimport *
from velk.opengl.gl_owner cimport owner_is_current, require_owner, serial_for_new_object
from velk.opengl.glconst cimport *

from velk.opengl.buffers.texture import TextureParameters2D

cdef TextureParameter2D DEPTH_PARAMETERS = TextureParameters2D.NEAREST_CLAMP


cdef inline int texels(int pixels):
    return pixels if pixels > 0 else 1


cdef class FrameBuffer:
    """Render-to-texture target: `setup()`, then `add_color_attachment` for each colour output."""

    def __cinit__(self, int width, int height):
        if width < 0 or height < 0:
            raise ValueError("a frame buffer cannot be %d x %d pixels" % (width, height))
        self.width = width
        self.height = height
        self.color_textures = []
        self.attachment_names = []

    def __dealloc__(self):
        if self.gl_id != 0 and owner_is_current(self.gl_context):
            note_deleted_framebuffer(self.gl_id)
            glDeleteFramebuffers(1, &self.gl_id)

    def __repr__(self):
        return "<FrameBuffer %d: %d x %d, %s>" % (self.gl_id, self.width, self.height, self.attachment_names)

    cpdef void setup(self) except *:
        """Create the framebuffer object and its depth-stencil texture."""
        if self.gl_id != 0:
            raise RuntimeError("the frame buffer is set up already")
        self.gl_context = serial_for_new_object("FrameBuffer.setup")
        self.depth_texture = Texture2D(texels(self.width), texels(self.height), DEPTH_PARAMETERS,
                                       GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8)
        glGenFramebuffers(1, &self.gl_id)
        cdef GLint previous_draw = 0, previous_read = 0
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous_draw)
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous_read)
        glBindFramebuffer(GL_FRAMEBUFFER, self.gl_id)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                               self.depth_texture.gl_id, 0)
        # Until a colour attachment exists there is nothing to draw to or read from; naming the
        # missing attachment 0 would leave the framebuffer incomplete.
        glDrawBuffer(GL_NONE)
        glReadBuffer(GL_NONE)
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, previous_draw)
        glBindFramebuffer(GL_READ_FRAMEBUFFER, previous_read)

    cpdef void add_color_attachment(self, str name, TextureParameter2D parameters, GLenum internal_format,
                                    GLenum format, GLenum component_type) except *:
        """Attach a new texture of the frame buffer's size as the next colour attachment.

        Fragment output n writes attachment n: every attachment is a draw buffer, in order.
        """
        if self.gl_id == 0:
            raise RuntimeError("setup() must run before colour attachments are added")
        require_owner(self.gl_context, self)
        cdef GLint limit = max_color_attachments()
        cdef GLuint index = <GLuint>self.draw_buffers.size()
        if <GLint>index >= limit:
            raise ValueError("the driver allows %d colour attachments" % limit)
        cdef Texture2D texture = Texture2D(texels(self.width), texels(self.height), parameters,
                                           internal_format, format, component_type)
        cdef GLint previous_draw = 0, previous_read = 0
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous_draw)
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous_read)
        glBindFramebuffer(GL_FRAMEBUFFER, self.gl_id)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + index, GL_TEXTURE_2D, texture.gl_id, 0)
        self.draw_buffers.push_back(GL_COLOR_ATTACHMENT0 + index)
        glDrawBuffers(<GLsizei>self.draw_buffers.size(), self.draw_buffers.data())
        if index == 0:
            glReadBuffer(GL_COLOR_ATTACHMENT0)
        cdef GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER)
        if status != GL_FRAMEBUFFER_COMPLETE:
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + index, GL_TEXTURE_2D, 0, 0)
            self.draw_buffers.pop_back()
            glDrawBuffers(<GLsizei>self.draw_buffers.size(), self.draw_buffers.data())
            if index == 0:
                glDrawBuffer(GL_NONE)
                glReadBuffer(GL_NONE)
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, previous_draw)
        glBindFramebuffer(GL_READ_FRAMEBUFFER, previous_read)
        if previous_draw == <GLint>self.gl_id:
            # Drawn into now (a pass is open on it): the clear must know of the new draw buffer.
            framebuffer_binding().data_buffers = self.data_buffers()
        if status != GL_FRAMEBUFFER_COMPLETE:
            raise ValueError("colour attachment %r (internal format 0x%x) leaves the framebuffer incomplete "
                             "(status 0x%x)" % (name, internal_format, status))
        self.color_textures.append(texture)
        self.attachment_names.append(name)

    cpdef void begin(self) except *:
        """Draw into and read from this frame buffer, with a viewport of its size, until `end()`."""
        if self.gl_id == 0:
            raise RuntimeError("setup() must run before the frame buffer is drawn into")
        if self.begun:
            raise RuntimeError("FrameBuffer.begin: this frame buffer's pass has begun already; end() it first")
        require_owner(self.gl_context, self)
        # Saved from what velk remembers of GL, not asked of it: a frame makes no GL queries.
        self.saved = framebuffer_binding()[0]
        glBindFramebuffer(GL_FRAMEBUFFER, self.gl_id)
        glViewport(0, 0, self.width, self.height)
        # Complete: every attachment was checked as it was added, and all keep one size.
        note_framebuffer(self.gl_id, self.data_buffers(), True)
        note_viewport(0, 0, self.width, self.height)
        self.begun = True

    cdef int check_pass_open(self, str operation) except -1:
        if not self.begun:
            raise RuntimeError("%s: no pass of this frame buffer has begun" % operation)
        require_owner(self.gl_context, self)
        cdef GLint bound = framebuffer_binding().draw_framebuffer
        if <GLuint>bound != self.gl_id:
            raise RuntimeError("%s: framebuffer %d of another pass is bound; passes end in the reverse order "
                               "of their beginnings" % (operation, bound))
        return 0

    cpdef void end(self) except *:
        """Put back the framebuffers and the viewport that `begin()` replaced."""
        self.check_pass_open("FrameBuffer.end")
        self.begun = False
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, self.saved.draw_framebuffer)
        glBindFramebuffer(GL_READ_FRAMEBUFFER, self.saved.read_framebuffer)
        glViewport(self.saved.viewport[0], self.saved.viewport[1], self.saved.viewport[2], self.saved.viewport[3])
        framebuffer_binding()[0] = self.saved

    cdef long data_buffers(self):
        # Every attachment is a draw buffer, in order: those after the first hold data.
        return ((1L << self.draw_buffers.size()) - 1) & ~1L

    cpdef void resize(self, int width, int height) except *:
        """Give every attachment, the depth texture included, the new size; contents become undefined."""
        if width < 0 or height < 0:
            raise ValueError("a frame buffer cannot be %d x %d pixels" % (width, height))
        if self.gl_id != 0:
            require_owner(self.gl_context, self)
        self.width = width
        self.height = height
        cdef Texture2D texture
        if self.depth_texture is not None:
            self.depth_texture.resize(texels(width), texels(height))
        for texture in self.color_textures:
            texture.resize(texels(width), texels(height))
