# cython: allow_none_for_extension_args=False
"""The mouse as the host saw it at one event: buttons, position, motion and wheel, never changed."""
cimport cython


@cython.auto_pickle(False)
cdef class PointerStatus:
    """PointerStatus(left_pressed, middle_pressed, right_pressed, x, y, dx, dy, wheel)

    Button flags by truth value, position and motion as 32-bit integers (floats truncate toward zero),
    wheel as a single-precision float. The pane arranger reads only x and y; the windows read the rest.
    """

    # Typed parameters: every argument is converted before any field is written, so a failed
    # conversion leaves no half-built record.
    def __cinit__(self, bint left_pressed, bint middle_pressed, bint right_pressed, int x, int y, int dx,
                  int dy, float wheel):
        self.left_pressed = left_pressed
        self.middle_pressed = middle_pressed
        self.right_pressed = right_pressed
        self.x = x
        self.y = y
        self.dx = dx
        self.dy = dy
        self.wheel = wheel

    def __repr__(self):
        return ("PointerStatus(left_pressed=%r, middle_pressed=%r, right_pressed=%r, x=%d, y=%d, dx=%d, "
                "dy=%d, wheel=%r)" % (self.left_pressed, self.middle_pressed, self.right_pressed, self.x,
                                      self.y, self.dx, self.dy, self.wheel))
