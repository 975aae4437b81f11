# cython: allow_none_for_extension_args=False
"""The base class of on-screen windows: a rectangle in pixels with a place in the z order.

An application derives its windows from it, in Python or Cython, and overrides what it needs. The
defaults make a window that covers its rectangle, draws nothing and ignores the pointer.
"""
cimport cython

from quallo.arguments cimport require_value
from quallo.rectanglef cimport Rectanglef
from velk.scene.ui.pointer_status cimport PointerStatus


@cython.auto_pickle(False)
cdef class Window:
    """Window(rectangle=None): a window over `rectangle` (a Rectanglef in pixels; empty without one).

    `z_order` (smaller is nearer the front) and `z_pinned` (non-zero: stays in front of the z order
    that presses give) belong to the pane arranger that shows the window.
    """

    # Whatever a subclass's constructor takes, the window is whole before its __init__ runs.
    def __cinit__(self, *args, **kwargs):
        self.z_order = 0
        self.z_pinned = 0
        self._rectangle = Rectanglef(0, 0, 0, 0)
        self.has_focus = False

    def __init__(self, Rectanglef rectangle=None):
        if rectangle is not None:
            self._rectangle = rectangle

    def __repr__(self):
        r = self._rectangle
        return "<%s (%g, %g, %g x %g), z_order %d%s>" % (type(self).__name__, r.x, r.y, r.width, r.height,
                                                         self.z_order, ", pinned" if self.z_pinned else "")

    property rectangle:
        """The window's rectangle in pixels (a Rectanglef, held, not copied)."""

        def __get__(self):
            return self._rectangle

        def __set__(self, value):
            require_value(value, Rectanglef)
            self._rectangle = value

    cpdef draw_scene(self, context, engine):
        """Draw the window's own scene, before the interface pass; draws nothing by default."""

    cpdef draw_window(self, context, billboard_list):
        """Add the window's sprites and text to the shared `billboard_list`; adds nothing by default."""

    cpdef resize_application(self, Rectanglef application_window):
        """The application window changed to `application_window`; ignored by default."""

    cpdef int on_mouse_move(self, PointerStatus pointer_status) except? -1:
        """The pointer moved: answer a cursor id, 0 for none (the default)."""
        return 0

    cpdef void on_mouse_wheel(self, PointerStatus pointer_status) except *:
        """The wheel turned over the window; ignored by default."""

    cpdef void on_mouse_release(self, PointerStatus pointer_status) except *:
        """A button was released; ignored by default."""

    cpdef void on_mouse_press(self, PointerStatus pointer_status) except *:
        """A button was pressed over the window; ignored by default."""

    cpdef bint contains_point(self, float x, float y) except *:
        """Whether (x, y) lies in the rectangle: left and top edges included, right and bottom not."""
        cdef Rectanglef r = self._rectangle
        return r.x <= x < r.x + r.width and r.y <= y < r.y + r.height

    cpdef set_focus(self, int flag):
        """The window gains (1) or loses (0) the focus; remembered as `has_focus`."""
        self.has_focus = flag != 0
