from velk.opengl.gl cimport GLuint, GLenum

# One active vertex input of a linked program, as the driver reports it.
cdef class InputSlot:
    cdef readonly str name
    cdef readonly GLuint location
    cdef readonly GLenum attribute_type
