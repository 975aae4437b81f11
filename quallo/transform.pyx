# cython: allow_none_for_extension_args=False
"""Placement of an object in the world: scale, then rotation, then translation."""
from quallo.arguments cimport require_value
from quallo.matrix4 cimport Matrix4
from quallo.quaternion cimport Quaternion
from quallo.vector3 cimport Vector3


cdef class Transform:
    """Transform(position=None, rotation=None, scale=None): None stands for the origin, the identity
    rotation and unit scale. The transform holds the objects it is given, not copies, so changing
    one of them moves the object."""

    def __cinit__(self, *args, **kwargs):
        # Defaults here, not in __init__: a subclass that skips __init__ still holds no None field.
        self._position = Vector3()
        self._rotation = Quaternion()
        self._scale = Vector3(1.0, 1.0, 1.0)

    def __init__(self, position=None, rotation=None, scale=None):
        if position is not None:
            self._position = position
        if rotation is not None:
            self._rotation = rotation
        if scale is not None:
            self._scale = scale

    # The fields are typed, so an assignment of another class raises "Cannot convert ..."; None is
    # refused here because get_world_matrix reads the fields without checking.

    property position:
        """The Vector3 position (the object itself)."""
        def __get__(self):
            return self._position

        def __set__(self, value):
            require_value(value, Vector3)
            self._position = value

    property rotation:
        """The Quaternion rotation (the object itself)."""
        def __get__(self):
            return self._rotation

        def __set__(self, value):
            require_value(value, Quaternion)
            self._rotation = value

    property scale:
        """The Vector3 scale factors along the object's own axes (the object itself)."""
        def __get__(self):
            return self._scale

        def __set__(self, value):
            require_value(value, Vector3)
            self._scale = value

    property world_matrix:
        """A new Matrix4, T x R x S: model to world."""
        def __get__(self):
            return self.get_world_matrix()

    property world_position:
        """The position in the world: the position Vector3 itself."""
        def __get__(self):
            return self._position

    cpdef Matrix4 get_world_matrix(self):
        cdef Matrix4 result = self._rotation.to_matrix()
        cdef double* m = result.m
        cdef double[3] factors = [self._scale.x, self._scale.y, self._scale.z]
        cdef int column, row
        # R x S scales R's columns; T then only fills the last column.
        for column in range(3):
            for row in range(3):
                m[column * 4 + row] *= factors[column]
        m[12] = self._position.x
        m[13] = self._position.y
        m[14] = self._position.z
        return result

    def __reduce__(self):
        return type(self), (self._position, self._rotation, self._scale)

    def __repr__(self):
        return "Transform(%r, %r, %r)" % (self._position, self._rotation, self._scale)
