"""Float rectangle: origin x, y and size width, height, each rounded to a 32-bit float."""


cdef class Rectanglef:
    """Rectanglef(x=0, y=0, width=0, height=0)."""

    def __init__(self, float x=0.0, float y=0.0, float width=0.0, float height=0.0):
        self.x = x
        self.y = y
        self.width = width
        self.height = height

    def __repr__(self):
        return "Rectanglef(%r, %r, %r, %r)" % (self.x, self.y, self.width, self.height)
