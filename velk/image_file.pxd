cdef class DecodedImage:
    cdef unsigned char* pixels
    cdef readonly int width
    cdef readonly int height
    cdef readonly int channels

cpdef DecodedImage read_image(str path, int channels=*, int max_side=*)
cpdef void write_png(str path, int width, int height, int channels, const unsigned char[::1] pixels) except *
