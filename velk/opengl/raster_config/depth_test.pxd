from velk.opengl.gl cimport GLenum

# Depth test: `enabled` switches GL_DEPTH_TEST, `function` goes to glDepthFunc.
# Defaults to on with GL_LEQUAL, not GL's initial state (off, GL_LESS): a globe
# scene needs occlusion (an orbit's far side or a satellite behind the Earth must
# not draw over it), and the per-drawable depth_mask / depth_clamp_enabled choices
# only mean something with the test on. LEQUAL lets a later draw at the same depth
# still land, e.g. a pass redrawn over its own earlier fragments.
# Fields are written through their properties (see raster_epoch.pxd).
cdef class DepthTest:
    cdef bint _enabled
    cdef GLenum _function
