"""A textured rectangle drawn over the render target from one point."""
cimport cython

from quallo.vector4f cimport Vector4f
from velk.scene.display.screen_card cimport card_point_description, card_point_store, draw_card


@cython.auto_pickle(False)
cdef class OverlayCard:
    """OverlayCard(x, y, width, height): a texture shown in a rectangle of the render target.

    The placement is in fractions of the target, whatever its size in pixels: (x, y) is the
    rectangle's lower left corner, (0, 0) the target's lower left and (1, 1) its upper right, and
    width and height are fractions of the target's width and height. The card draws without
    blending or depth test, and where it lies the pick id reads 0.
    """

    def __cinit__(self, float x, float y, float width, float height):
        self.x = x
        self.y = y
        self.width = width
        self.height = height
        self.program = Program("overlay_card_vs.glsl", "overlay_card_fs.glsl", "overlay_card_gs.glsl")
        self.mesh_store = card_point_store()
        self.vertex_description = card_point_description(self.mesh_store)
        self.vertex_array = VertexArray(self.vertex_description, None)
        self.raster_config = RasterConfig()
        self.pass_setup = PassSetup(self.raster_config, self.program, self.vertex_array)

    cpdef draw(self, texture, context, orbit_camera):
        self.program.uniforms["u_s_tex"].value = 0
        self.program.uniforms["u_position"].value = Vector4f(self.x, self.y, self.width, self.height)
        draw_card(texture, context, self.pass_setup, self.mesh_store, self.vertex_array)
