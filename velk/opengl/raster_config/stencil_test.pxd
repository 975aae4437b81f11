from velk.opengl.raster_config.face_ref_rule cimport FaceRefRule

# Stencil test: `enabled` switches GL_STENCIL_TEST; `front_face` and `back_face` hold the per-face
# settings (GL_FRONT and GL_BACK). Both rules are always present: assigning None is refused.
# Fields are written through their properties (see raster_epoch.pxd).
cdef class StencilTest:
    cdef bint _enabled
    cdef FaceRefRule _front_face
    cdef FaceRefRule _back_face
