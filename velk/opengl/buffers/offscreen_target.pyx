"""The render target of the picking path: a colour image and a float id per pixel, read back by pixel.

Shaders write the colour to output 0 and the pick id (a 32-bit float, 0.0 for "nothing") to output 1.
At the end of every pass the whole id image is copied, on the GPU, into the read-back store, so that
`get_pixel_id` afterwards costs one four-byte mapping.
"""
from velk.opengl.buffers.texture cimport Texture2D, TextureParameter2D
from velk.opengl.buffers.readback_store cimport ReadbackStore
from velk.opengl.buffers.frame_buffer cimport FrameBuffer
from velk.opengl.glconst cimport *

cdef enum:
    ID_ATTACHMENT_INDEX = 1

LINEAR_CLAMP_TO_EDGE = TextureParameter2D(GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE)
NEAREST_CLAMP_TO_EDGE = TextureParameter2D(GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE)


cdef class OffscreenTarget:
    """An offscreen frame buffer with a "color" (RGBA8) and an "id" (R32F) attachment, and picking."""

    def __cinit__(self, int width, int height):
        # Looked up at every construction: a host may replace the module's parameter sets.
        cdef TextureParameter2D color_parameters = LINEAR_CLAMP_TO_EDGE
        cdef TextureParameter2D id_parameters = NEAREST_CLAMP_TO_EDGE
        self.width = width
        self.height = height
        self.readback_store = ReadbackStore(width, height)
        self.frame_buffer = FrameBuffer(width, height)
        self.frame_buffer.setup()
        self.frame_buffer.add_color_attachment("color", color_parameters, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE)
        self.frame_buffer.add_color_attachment("id", id_parameters, GL_R32F, GL_RED, GL_FLOAT)
        self.depth_texture = self.frame_buffer.depth_texture
        textures = self.frame_buffer.color_textures
        self.color_texture = textures[0]
        self.id_texture = textures[ID_ATTACHMENT_INDEX]

    @property
    def depth_texture(self):
        return self.depth_texture

    @property
    def color_texture(self):
        return self.color_texture

    @property
    def id_texture(self):
        return self.id_texture

    @property
    def readback_store(self):
        return self.readback_store

    cpdef void begin(self):
        self.frame_buffer.begin()

    cpdef void end(self):
        # The copy must be made while the frame buffer is still bound for reading.
        self.frame_buffer.check_pass_open("OffscreenTarget.end")
        self.readback_store.read_target(ID_ATTACHMENT_INDEX, self.width, self.height)
        self.frame_buffer.end()

    cpdef float get_pixel_id(self, int x, int y):
        # The id the last pass drew at `x` from the left, `y` from the top; 0.0 outside the target.
        if x < 0:
            return 0.0
        if <unsigned int>x >= self.width:
            return 0.0
        if y < 0:
            return 0.0
        if <unsigned int>y >= self.height:
            return 0.0
        return self.readback_store.read_single(x, y)

    cpdef void resize(self, int width, int height):
        if width < 0 or height < 0:
            raise ValueError("an offscreen target cannot be %d x %d pixels" % (width, height))
        self.readback_store.resize(width, height)
        self.frame_buffer.resize(width, height)
        self.width = width
        self.height = height
