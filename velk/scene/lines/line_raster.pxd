# The raster configuration both line batches draw under; inline only, so there is no module behind this
# file. Lines are blended over what is drawn (colour by source alpha, the alpha channel as each batch
# chooses), never culled (their quads are built facing either way), and kept when they pass the near or
# far plane: the geometry stage clips them at the near side itself.
from velk.opengl.enums.destination_blending_factor cimport DestinationBlendingFactor
from velk.opengl.enums.source_blending_factor cimport SourceBlendingFactor
from velk.opengl.gl cimport GLenum
from velk.opengl.glconst cimport GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA
from velk.opengl.raster_config.raster_config cimport RasterConfig


cdef inline RasterConfig blended_line_config(GLenum source_alpha_factor, GLenum destination_alpha_factor):
    cdef RasterConfig config = RasterConfig()
    config.blending.enabled = True
    config.facet_culling.enabled = False
    config.blending.source_rgb_factor = <SourceBlendingFactor>GL_SRC_ALPHA
    config.blending.destination_rgb_factor = <DestinationBlendingFactor>GL_ONE_MINUS_SRC_ALPHA
    config.blending.source_alpha_factor = <SourceBlendingFactor>source_alpha_factor
    config.blending.destination_alpha_factor = <DestinationBlendingFactor>destination_alpha_factor
    config.depth_clamp_enabled = True
    return config
