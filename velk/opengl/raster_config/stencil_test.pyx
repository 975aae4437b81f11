"""Stencil test state of a draw call."""


cdef class StencilTest:
    """Whether the stencil test runs, with the settings of front and back faces."""

    def __cinit__(self, *args, **kwargs):
        self.enabled = False
        self.front_face = FaceRefRule()
        self.back_face = FaceRefRule()

    property front_face:
        """Settings for front faces (shared, not copied)."""
        def __get__(self):
            return self.front_face

        def __set__(self, value):
            if value is None:
                raise TypeError("a stencil test needs a FaceRefRule for each face, not None")
            self.front_face = value

    property back_face:
        """Settings for back faces (shared, not copied)."""
        def __get__(self):
            return self.back_face

        def __set__(self, value):
            if value is None:
                raise TypeError("a stencil test needs a FaceRefRule for each face, not None")
            self.back_face = value
