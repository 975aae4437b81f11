"""What a pass clears its render target to."""
cimport cython

from quallo.arguments cimport require_value
from quallo.vector4f cimport Vector4f
from velk.opengl.glconst cimport GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT


@cython.auto_pickle(False)
cdef class ClearState:
    """Clear colour, depth and stencil values and the buffers to clear; GL's initial values by default.

    Passive: the draw context turns it into GL calls when a pass begins.
    """

    def __cinit__(self, *args, **kwargs):
        self._color = Vector4f(0, 0, 0, 0)
        self._depth = 1.0
        self._stencil = 0
        self._buffers = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT

    property color:
        """Clear colour, a Vector4f (red, green, blue, alpha)."""

        def __get__(self):
            return self._color

        def __set__(self, value):
            require_value(value, Vector4f)
            self._color = value

    property depth:
        """Clear depth, 0 to 1."""

        def __get__(self):
            return self._depth

        def __set__(self, value):
            self._depth = value

    property stencil:
        """Clear stencil value."""

        def __get__(self):
            return self._stencil

        def __set__(self, value):
            self._stencil = value

    property buffers:
        """The glClear mask: GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT and GL_STENCIL_BUFFER_BIT or-ed."""

        def __get__(self):
            return self._buffers

        def __set__(self, value):
            self._buffers = value
