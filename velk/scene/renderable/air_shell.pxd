from quallo.math_structs cimport float3
from quallo.transform cimport Transform
from quallo.vector3f cimport Vector3f
from velk.opengl.buffers.param_store cimport ParamStore
from velk.opengl.glsl.program cimport Program
from velk.opengl.pass_setup cimport PassSetup
from velk.opengl.raster_config.raster_config cimport RasterConfig
from velk.scene.geometry.crowned_orb_mesh cimport CrownedOrbMesh

# Host image of the std140 block AirShellBlock, 80 bytes, fields in offset order: the constants of
# the single-scattering sky model, the sun direction and the eye's squared distance from the centre.
cdef struct AirShellBlock:
    float3 sun_dir
    float padding0
    float3 inv_wavelength
    float cam_height_sqr
    float outer_radius
    float outer_radius_sqr
    float inner_radius
    float kr_esun
    float km_esun
    float kr_4pi
    float km_4pi
    float scale
    float scale_depth
    float scale_over_scale_depth
    float g
    float g_sqr

# Keeps the block in host memory and uploads all of it through `buffer` on every update.
cdef class AirShellParamStore:
    cdef ParamStore buffer
    cdef AirShellBlock block
    cpdef update(self, Vector3f sun_dir, Vector3f camera_eye_position)

# The atmosphere as a translucent ellipsoid shell, drawn by the outer program from space and by the
# inner program from within.
cdef class AirShell:
    cdef RasterConfig raster_config
    cdef PassSetup outer_pass_setup
    cdef PassSetup inner_pass_setup
    cdef AirShellParamStore param_store
    cdef Program outer_program
    cdef Program inner_program
    cdef CrownedOrbMesh mesh
    cdef Vector3f _sun_direction
    cpdef draw(self, context, stage_setup, Transform transform, float id)
