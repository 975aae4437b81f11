cdef class Rectanglei:
    cdef public int x
    cdef public int y
    cdef public int width
    cdef public int height
