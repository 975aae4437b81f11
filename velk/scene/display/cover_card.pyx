# cython: allow_none_for_extension_args=False
"""A textured quad over the whole render target, drawn from one point."""
cimport cython

from velk.opengl.enums.destination_blending_factor cimport DestinationBlendingFactor
from velk.opengl.enums.source_blending_factor cimport SourceBlendingFactor
from velk.opengl.glconst cimport GL_ONE, GL_ZERO
from velk.opengl.raster_config.blending cimport Blending
from velk.scene.display.screen_card cimport card_point_description, card_point_store, draw_card


@cython.auto_pickle(False)
cdef class CoverCard:
    """CoverCard(): a texture stretched over the whole render target. Its red, green and blue replace
    the target's; the target's alpha stays as it was."""

    def __cinit__(self):
        self.program = Program("cover_card_vs.glsl", "cover_card_fs.glsl", "cover_card_gs.glsl")
        self.mesh_store = card_point_store()
        self.vertex_description = card_point_description(self.mesh_store)
        self.vertex_array = VertexArray(self.vertex_description, None)
        self.raster_config = RasterConfig()
        cdef Blending blending = self.raster_config.blending
        blending.enabled = True
        blending.source_rgb_factor = <SourceBlendingFactor>GL_ONE
        blending.source_alpha_factor = <SourceBlendingFactor>GL_ZERO
        blending.destination_rgb_factor = <DestinationBlendingFactor>GL_ZERO
        blending.destination_alpha_factor = <DestinationBlendingFactor>GL_ONE
        self.pass_setup = PassSetup(self.raster_config, self.program, self.vertex_array)

    cpdef draw(self, Texture2D texture, Context context, orbit_camera):
        self.program.uniforms["u_s_tex"].value = 0
        draw_card(texture, context, self.pass_setup, self.mesh_store, self.vertex_array)
