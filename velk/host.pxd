cdef class HeadlessContext:
    cdef void* _display
    cdef void* _context
    cdef readonly str renderer
    cdef readonly str version
    cpdef void make_current(self) except *
    cpdef void release(self) except *
