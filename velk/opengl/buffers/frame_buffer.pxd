from libcpp.vector cimport vector

from velk.opengl.buffers.texture cimport Texture2D, TextureParameter2D
from velk.opengl.framebuffer_binding cimport FramebufferBinding
from velk.opengl.gl cimport GLenum, GLint, GLuint


cdef class FrameBuffer:
    cdef readonly GLuint gl_id
    # The serial of the GL context setup() made it in (gl_owner.pxd).
    cdef unsigned int gl_context
    cdef readonly int width
    cdef readonly int height
    cdef readonly Texture2D depth_texture
    cdef readonly list color_textures
    cdef readonly list attachment_names
    cdef vector[GLenum] draw_buffers
    # What begin() replaced, put back by end().
    cdef FramebufferBinding saved
    cdef readonly bint begun
    cpdef void setup(self) except *
    cpdef void add_color_attachment(self, str name, TextureParameter2D parameters, GLenum internal_format,
                                    GLenum format, GLenum component_type) except *
    cpdef void begin(self) except *
    cpdef void end(self) except *
    # Raise unless this frame buffer's pass is the innermost open one.
    cdef int check_pass_open(self, str operation) except -1
    cpdef void resize(self, int width, int height) except *
    cdef long data_buffers(self)
