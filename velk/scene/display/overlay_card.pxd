from velk.opengl.buffers.vertex_array cimport VertexArray, VertexDescription
from velk.opengl.buffers.vertex_types cimport PosMeshStore
from velk.opengl.glsl.program cimport Program
from velk.opengl.pass_setup cimport PassSetup
from velk.opengl.raster_config.raster_config cimport RasterConfig

# A textured rectangle on the render target, placed once at construction.
cdef class OverlayCard:
    cdef float x
    cdef float y
    cdef float width
    cdef float height
    cdef Program program
    cdef PosMeshStore mesh_store
    cdef RasterConfig raster_config
    cdef VertexArray vertex_array
    cdef PassSetup pass_setup
    cdef VertexDescription vertex_description
    cpdef draw(self, texture, context, orbit_camera)
