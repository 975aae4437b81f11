"""Face culling state of a draw call."""
from velk.opengl.glconst cimport GL_BACK, GL_CCW


cdef class FacetCulling:
    """Whether faces are culled, which (`face`) and which winding faces front (`winding_order`)."""

    def __cinit__(self, *args, **kwargs):
        self.enabled = False
        self.face = GL_BACK
        self.winding_order = GL_CCW
