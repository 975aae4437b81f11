from velk.opengl.gl cimport GLenum

# Face culling: `enabled` switches GL_CULL_FACE, `face` goes to glCullFace and `winding_order` to
# glFrontFace. Defaults are GL's initial state (off, GL_BACK, GL_CCW). Fields are written through
# their properties (see raster_epoch.pxd).
cdef class FacetCulling:
    cdef bint _enabled
    cdef GLenum _face
    cdef GLenum _winding_order
