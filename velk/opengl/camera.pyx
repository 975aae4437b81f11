"""The base camera record: the members the system reads from a camera, with fixed defaults."""
cimport cython

from quallo.matrix4 cimport Matrix4
from quallo.rectanglef cimport Rectanglef
from quallo.vector3 cimport Vector3


@cython.auto_pickle(False)
cdef class Camera:
    """Holds viewport, view, projection, view_projection, view_relative_eye, eye, view_dir, near and
    logz_fcoef. It computes nothing: a host camera derives from it and refreshes them in update().
    """

    def __cinit__(self, viewport):
        # Untyped so that a wrong class is refused exactly as the property refuses it.
        self._viewport = viewport
        self.view = Matrix4()
        self.view_relative_eye = Matrix4()
        self.projection = Matrix4()
        self.view_projection = Matrix4()
        self.eye = Vector3(0, 0, 0)
        self.view_dir = Vector3(0, 0, -1)
        self.near = -1.0
        self.logz_fcoef = 2.0

    property viewport:
        """The view's rectangle in pixels (a Rectanglef or None)."""

        def __get__(self):
            return self._viewport

        def __set__(self, value):
            self._viewport = value

    # The hook a host camera overrides. Without an except clause, a table call from another module
    # prints an override's error as unraisable; a call by name propagates it.
    cpdef void update(self):
        pass
