cdef extern from "image_readers/input_file.h" namespace "velk_images" nogil:
    cdef cppclass InputFile:
        pass

cdef extern from "image_readers/image_reader.h" namespace "velk_images" nogil:
    cdef cppclass ImageReader:
        bint read_header()
        bint decode(unsigned char* pixels, int channels)
        int width()
        int height()
        const char* error()


# Decoded 8-bit pixels, `channels` bytes a pixel, bottom row first; owned (freed with the object).
cdef class DecodedImage:
    cdef unsigned char* pixels
    cdef size_t mapped_bytes        # the size of the pixels' own mapping; 0 when they were calloc'd
    cdef readonly int width
    cdef readonly int height
    cdef readonly int channels


# An image file opened and its header read, not yet decoded: its format and size, known before a pixel
# is decoded. `decode` reads the pixels, once, and closes the file; so does dropping it.
cdef class ImageSource:
    cdef readonly str path
    cdef readonly str format        # "PNG", "JPEG", "BMP" or "TGA"
    cdef readonly int width
    cdef readonly int height
    cdef InputFile* file            # closes its descriptor when deleted
    cdef ImageReader* reader        # reads from `file`, and is deleted before it
    cdef DecodedImage decode(self, int channels)
    cdef void close(self)


# The image file at `path`, its header read and its size checked: ValueError naming the file and its
# size when it is wider or taller than `max_side`, said to be what `holder` holds at most ("a texture
# here").
cdef ImageSource open_image(str path, int max_side, str holder)

cpdef DecodedImage read_image(str path, int channels=*, int max_side=*)
cpdef tuple image_size(str path)
cpdef void write_png(str path, int width, int height, int channels, const unsigned char[::1] pixels) except *
