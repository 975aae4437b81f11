"""One float per pixel of a render target, kept in a GL pixel-pack buffer for picking.

`read_target` copies the red channel of a colour attachment into the buffer on the GPU, without a
round trip to host memory; `read_single` then maps the four bytes of one pixel. Rows are stored bottom
first and tightly packed, as glReadPixels delivers them under GL's default pack state.
"""
from velk.opengl.gl cimport *
from velk.opengl.glconst cimport *


cdef class ReadbackStore:
    """A pixel-pack buffer of `width` x `height` 32-bit floats."""

    def __cinit__(self, int width, int height):
        glGenBuffers(1, &self.gl_id)
        self.resize(width, height)

    def __dealloc__(self):
        if self.gl_id != 0:
            glDeleteBuffers(1, &self.gl_id)

    cpdef void bind(self) except *:
        glBindBuffer(GL_PIXEL_PACK_BUFFER, self.gl_id)

    cpdef void unbind(self) except *:
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0)

    cpdef void buffer_data(self) except *:
        # Binds nothing itself: resize() has made this store's buffer the bound one.
        glBufferData(GL_PIXEL_PACK_BUFFER, <GLsizeiptr>self.width * self.height * 4, NULL, GL_STREAM_READ)

    cpdef void read_target(self, GLuint target_id, GLuint width, GLuint height):
        # With a pack buffer bound, glReadPixels writes to offset 0 of it on the GPU.
        glReadBuffer(GL_COLOR_ATTACHMENT0 + target_id)
        self.bind()
        glReadPixels(0, 0, width, height, GL_RED, GL_FLOAT, NULL)
        self.unbind()
        glReadBuffer(GL_NONE)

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
        self.width = width
        self.height = height
        self.bind()
        self.buffer_data()
        self.unbind()
