"""Integer rectangle (pixels): origin x, y and size width, height, each a signed 32-bit int."""


cdef class Rectanglei:
    """Rectanglei(x=0, y=0, width=0, height=0)."""

    def __init__(self, int x=0, int y=0, int width=0, int height=0):
        self.x = x
        self.y = y
        self.width = width
        self.height = height

    def __repr__(self):
        return "Rectanglei(%d, %d, %d, %d)" % (self.x, self.y, self.width, self.height)
