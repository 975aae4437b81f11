from velk.opengl.buffers.texture cimport Texture2D
from velk.opengl.buffers.vertex_array cimport VertexArray, VertexDescription
from velk.opengl.buffers.vertex_types cimport PosMeshStore
from velk.opengl.context cimport Context
from velk.opengl.glsl.program cimport Program
from velk.opengl.pass_setup cimport PassSetup
from velk.opengl.raster_config.raster_config cimport RasterConfig

# A textured quad over the whole render target that replaces its colour and keeps its alpha.
cdef class CoverCard:
    cdef Program program
    cdef PosMeshStore mesh_store
    cdef RasterConfig raster_config
    cdef VertexArray vertex_array
    cdef PassSetup pass_setup
    cdef VertexDescription vertex_description
    cpdef draw(self, Texture2D texture, Context context, orbit_camera)
