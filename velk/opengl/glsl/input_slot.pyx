"""The active vertex inputs of a linked program."""


cdef class InputSlot:
    """Name, location and GL type of one active vertex input; immutable."""

    def __cinit__(self, name, location, attribute_type):
        self.name = name
        self.location = location
        self.attribute_type = attribute_type
