from quallo.transform cimport Transform
from velk.opengl.buffers.texture cimport Texture2D
from velk.opengl.glsl.program cimport Program
from velk.opengl.pass_setup cimport PassSetup
from velk.opengl.raster_config.raster_config cimport RasterConfig
from velk.opengl.texture_unit cimport TextureSampler
from velk.scene.geometry.crowned_orb_mesh cimport CrownedOrbMesh

# The star background: a sphere of radius 100 textured with the star map, drawn behind everything.
cdef class Stars:
    cdef RasterConfig raster_config
    cdef PassSetup pass_setup
    cdef Program program
    cdef Texture2D texture
    cdef TextureSampler sampler
    cdef CrownedOrbMesh mesh
    cpdef draw(self, context, stage_setup, Transform transform, float id)
