from quallo.transform cimport Transform
from quallo.vector4f cimport Vector4f
from velk.opengl.glsl.program cimport Program
from velk.opengl.pass_setup cimport PassSetup
from velk.opengl.raster_config.raster_config cimport RasterConfig
from velk.scene.geometry.crowned_orb_mesh cimport CrownedOrbMesh

cdef class CrownedOrb:
    cdef Program program
    cdef RasterConfig raster_config
    cdef CrownedOrbMesh geometry
    cdef PassSetup pass_setup
    cdef Vector4f color
    cpdef draw(self, context, stage_setup, Transform transform, float id)
