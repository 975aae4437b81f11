cdef class GlslReferenceInclude:
    pass

cpdef str get_include_text(str key)
