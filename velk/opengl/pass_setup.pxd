from velk.opengl.raster_config.raster_config cimport RasterConfig
from velk.opengl.buffers.vertex_array cimport VertexArray
from velk.opengl.glsl.program cimport Program

# What one draw call needs besides primitive and count. Any field may be None.
cdef class PassSetup:
    cdef RasterConfig raster_config
    cdef VertexArray vertex_array
    cdef Program program
