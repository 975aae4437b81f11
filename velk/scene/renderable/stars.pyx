# cython: allow_none_for_extension_args=False
"""The star background: a sphere textured with the star map of the bright-star catalogue.

The sphere has a radius of 100 km and is drawn without blending, face culling or depth writes, so
whatever the scene draws afterwards covers it; the host places it (usually on the eye) by the
transform it passes to draw.
"""
cimport cython

from quallo.arguments cimport refuse_none, require_value
from quallo.transform cimport Transform
from velk.opengl.buffers.texture cimport Texture2D
from velk.opengl.glconst cimport GL_CCW, GL_CLAMP, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, GL_REPEAT, GL_TRIANGLES
from velk.opengl.glsl.program cimport Program, Uniform
from velk.opengl.pass_setup cimport PassSetup
from velk.opengl.raster_config.raster_config cimport RasterConfig
from velk.opengl.texture_unit cimport TextureSampler
from velk.scene.draw_steps cimport (bind_stage_setup, draw_with, index_count, set_id, set_world_matrix,
                                    unbind_vertex_array)
from velk.scene.geometry.crowned_orb_mesh cimport CrownedOrbMesh

from velk import resource
from velk.opengl.buffers.texture import TextureParameters2D

# The shaders include the stage setup's block text, which that module registers when imported.
import velk.opengl.stage_setup  # noqa: F401

cdef double SPHERE_RADIUS = 100.0
cdef int SPHERE_DEPTH = 4
cdef float MAX_ANISOTROPY = 8.0


@cython.auto_pickle(False)
cdef class Stars:
    """The star sphere: radius 100, the star map "stars\\starmap_8k.jpg" on texture unit 0."""

    def __cinit__(self, *args, **kwargs):
        cdef Texture2D texture
        cdef object config = RasterConfig()
        config.blending.enabled = False
        config.facet_culling.enabled = False
        config.facet_culling.winding_order = GL_CCW
        config.depth_mask = False
        config.depth_clamp_enabled = False
        self.raster_config = config
        self.program = Program("stars\\stars_vs.glsl", "stars\\stars_fs.glsl", None)
        self.mesh = CrownedOrbMesh(0.0, SPHERE_RADIUS, SPHERE_DEPTH)
        self.pass_setup = PassSetup(self.raster_config, self.program, self.mesh.vertex_array)
        texture = Texture2D.from_file(resource.get_texture_path("stars\\starmap_8k.jpg"),
                                      TextureParameters2D.LINEAR_MIPMAP_WRAP)
        require_value(texture, Texture2D)
        self.texture = texture
        self.sampler = TextureSampler(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, GL_CLAMP, MAX_ANISOTROPY)

    cpdef draw(self, context, stage_setup, Transform transform, float id):
        refuse_none(transform, "transform", Transform)
        units = context.texture_units
        units.set_texture_sampler(0, self.sampler)
        units.set_texture(0, self.texture)
        bind_stage_setup(self.program, stage_setup)
        set_world_matrix(self.program, transform)
        (<Uniform>self.program._uniforms["u_texture_sampler"]).value = 0
        set_id(self.program, id)
        draw_with(context, GL_TRIANGLES, index_count(self.mesh.indexbuffer), self.pass_setup)
        units.set_texture_sampler(0, None)
        unbind_vertex_array(self.mesh.vertex_array)
