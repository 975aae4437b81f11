# The module loads the classes it uses in the order they are cimported here: the texture classes,
# then ReadbackStore, then FrameBuffer.
from velk.opengl.buffers.texture cimport Texture2D
from velk.opengl.buffers.readback_store cimport ReadbackStore
from velk.opengl.buffers.frame_buffer cimport FrameBuffer


cdef class OffscreenTarget:
    cdef object depth_texture
    cdef Texture2D color_texture
    cdef Texture2D id_texture
    cdef ReadbackStore readback_store
    cdef FrameBuffer frame_buffer
    cdef unsigned int width
    cdef unsigned int height
    cpdef void begin(self)
    cpdef void end(self)
    cpdef float get_pixel_id(self, int x, int y)
    cpdef void resize(self, int width, int height)
