cdef class Rectanglef:
    cdef public float x
    cdef public float y
    cdef public float width
    cdef public float height
