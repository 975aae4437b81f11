from velk.opengl.gl cimport GLenum

# Face culling: `enabled` switches GL_CULL_FACE, `face` goes to glCullFace and `winding_order` to
# glFrontFace. Defaults are GL's initial state (off, GL_BACK, GL_CCW).
cdef class FacetCulling:
    cdef public bint enabled
    cdef public GLenum face
    cdef public GLenum winding_order
