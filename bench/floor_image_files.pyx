"""The plain C++ image file reading (bench/floor/floor_image_files.*), callable from the benchmarks."""
from cpython.bytes cimport PyBytes_FromStringAndSize
import os


cdef extern from * nogil:
    # Only get() of the image's std::unique_ptr<unsigned char[]> is used.
    cdef cppclass PixelBuffer "std::unique_ptr<unsigned char[]>":
        unsigned char* get()

cdef extern from "floor_image_files.h" namespace "floor_image_files" nogil:
    cdef cppclass Image:
        int width, height
        PixelBuffer pixels
    bint read_png(const char* path, Image& image) except +
    bint read_jpeg(const char* path, Image& image) except +
    bint read_tga(const char* path, Image& image) except +


cdef bint read(str path, Image& image) except *:
    """Reads `path` (a PNG, JPEG or TGA file, told by its name) with the GIL released; OSError when it cannot."""
    cdef bytes name = path.encode()
    cdef const char* c_name = name
    cdef str suffix = os.path.splitext(path)[1].lower()
    cdef bint png = suffix == ".png", tga = suffix == ".tga"
    cdef bint read
    with nogil:
        read = read_png(c_name, image) if png else read_tga(c_name, image) if tga else read_jpeg(c_name, image)
    if not read:
        raise OSError("the floor cannot read %s" % path)
    return True


def decode(str path):
    """Decodes the file into RGBA, bottom row first, and drops the pixels, as the timed runs do."""
    cdef Image image
    read(path, image)


def pixels(str path):
    """(width, height, RGBA bytes bottom row first) of the file."""
    cdef Image image
    read(path, image)
    return image.width, image.height, PyBytes_FromStringAndSize(<char*>image.pixels.get(),
                                                                <Py_ssize_t>image.width * image.height * 4)
