from velk.opengl.gl cimport GLuint

# Primitive restart: `enabled` switches GL_PRIMITIVE_RESTART, `index` is glPrimitiveRestartIndex.
# Defaults are GL's initial state (off, index 0). Fields are written through their properties (see
# raster_epoch.pxd).
cdef class PrimitiveRestart:
    cdef bint _enabled
    cdef GLuint _index
