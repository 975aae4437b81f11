# What the four tinted mesh renderables (SweepVolume, Icosahedron, CrownedOrb, Graticule) share: their
# raster table and their draw, as inline functions over the fields each class declares itself.
from quallo.transform cimport Transform
from quallo.vector4f cimport Vector4f
from velk.opengl.buffers.index_buffer cimport IntIndexBuffer
from velk.opengl.buffers.vertex_array cimport VertexArray
from velk.opengl.gl cimport GLenum
from velk.opengl.glconst cimport (GL_CW, GL_LINES, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA,
                                  GL_TRIANGLES)
from velk.opengl.glsl.program cimport Program
from velk.opengl.pass_setup cimport PassSetup
from velk.opengl.enums.destination_blending_factor cimport DestinationBlendingFactor
from velk.opengl.enums.source_blending_factor cimport SourceBlendingFactor
from velk.opengl.raster_config.blending cimport Blending
from velk.opengl.raster_config.raster_config cimport RasterConfig
from velk.scene.draw_steps cimport (bind_stage_setup, draw_with, index_count, set_color, set_id,
                                    set_world_matrix, unbind_vertex_array)

# The rows in which the members' raster settings differ; every member blends the colour by its
# alpha, winds its front faces clockwise and keeps RasterConfig's other defaults.
cdef enum DepthClamp:
    CLAMP_DEFAULT = -1      # left as RasterConfig has it
    CLAMP_OFF = 0
    CLAMP_ON = 1


# A new RasterConfig with the members' settings, assigned in the members' order.
cdef inline RasterConfig tinted_raster_config(bint culling, GLenum destination_alpha_factor, bint depth_mask,
                                              DepthClamp depth_clamp):
    cdef RasterConfig config = RasterConfig()
    cdef Blending blending = config.blending
    blending.enabled = True
    config.facet_culling.enabled = culling
    config.facet_culling.winding_order = GL_CW
    blending.source_rgb_factor = <SourceBlendingFactor>GL_SRC_ALPHA
    blending.destination_rgb_factor = <DestinationBlendingFactor>GL_ONE_MINUS_SRC_ALPHA
    blending.source_alpha_factor = <SourceBlendingFactor>GL_ONE
    blending.destination_alpha_factor = <DestinationBlendingFactor>destination_alpha_factor
    config.depth_mask = depth_mask
    if depth_clamp != CLAMP_DEFAULT:
        config.depth_clamp_enabled = depth_clamp == CLAMP_ON
    return config


# One draw of a tinted mesh: the scene block, the world matrix pair, colour and id (the colour
# first when `color_first`), filled triangles and then lines over the same indices, and the vertex
# array unbound. An error stops the steps where it happens.
cdef inline int draw_tinted_mesh(Program program, PassSetup pass_setup, IntIndexBuffer indices,
                                 VertexArray vertex_array, Vector4f color, bint color_first, context,
                                 stage_setup, Transform transform, float id) except -1:
    bind_stage_setup(program, stage_setup)
    if color_first:
        set_color(program, color)
    set_world_matrix(program, transform)
    if not color_first:
        set_color(program, color)
    set_id(program, id)
    draw_with(context, GL_TRIANGLES, index_count(indices), pass_setup)
    draw_with(context, GL_LINES, index_count(indices), pass_setup)
    return unbind_vertex_array(vertex_array)
