"""Image files in and out, through stb_image and stb_image_write.

This is the one module that compiles stb's implementation; everything else that reads or writes an
image calls it. Pixel rows are in GL's order both ways: the first row in memory is the bottom row of the
picture, as glTexImage2D expects and glReadPixels delivers.
"""
from libc.errno cimport errno
from libc.stdio cimport FILE, fclose
from libcpp.string cimport string
import os

from velk.data_file cimport open_regular_file

# Image files of more bytes than this are refused before a byte is read: an RGBA image of the largest
# size a driver's texture takes (16384 texels a side) is 1 GiB uncompressed, and compression only
# makes files smaller, but for a few bytes of headers.
MAX_IMAGE_FILE_BYTES = (1 << 30) + (1 << 20)

cdef extern from *:
    """
    #define STBI_FAILURE_USERMSG
    #define STB_IMAGE_IMPLEMENTATION
    #define STB_IMAGE_WRITE_IMPLEMENTATION
    #include <string>
    #include "stb/stb_image.h"
    #include "stb/stb_image_write.h"

    static void velk_append_to_string(void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
    }
    """
    # Declared here rather than from the headers: stb_image_write's implementation has no include
    # guard, so the headers must be included exactly once, above.
    ctypedef void stbi_write_func(void* context, void* data, int size)
    stbi_write_func velk_append_to_string

    int stbi_info_from_file(FILE* stream, int* x, int* y, int* channels_in_file) nogil
    unsigned char* stbi_load_from_file(FILE* stream, int* x, int* y, int* channels_in_file,
                                       int desired_channels) nogil
    void stbi_image_free(void* pixels) nogil
    void stbi_set_flip_vertically_on_load_thread(int flag) nogil
    const char* stbi_failure_reason()
    int stbi_write_png_to_func(stbi_write_func* func, void* context, int w, int h, int comp,
                               const void* data, int stride_in_bytes)
    void stbi_flip_vertically_on_write(int flag)

cdef extern from "<stdio.h>" nogil:
    FILE* fdopen(int descriptor, const char* mode)


cdef class DecodedImage:
    """Decoded 8-bit pixels of an image file, `channels` bytes per pixel, bottom row first."""

    def __cinit__(self):
        self.pixels = NULL

    def __dealloc__(self):
        if self.pixels != NULL:
            stbi_image_free(self.pixels)

    def tobytes(self):
        """A copy of the pixels, bottom row first."""
        return <bytes>self.pixels[:<Py_ssize_t>self.width * self.height * self.channels]


cpdef DecodedImage read_image(str path, int channels=4, int max_side=0):
    """Decode the image file at `path` (PNG, JPEG, BMP, TGA, ...) into `channels` bytes per pixel.

    Only a regular file of at most MAX_IMAGE_FILE_BYTES is read (see velk.data_file), and an image
    wider or taller than `max_side` pixels (when above 0) is refused from its header, before a pixel
    is decoded. A missing file raises the usual FileNotFoundError; data that is no image, or one
    refused, raises ValueError naming the file.
    """
    if path is None:
        raise TypeError("an image path is required")
    if channels < 1 or channels > 4:
        raise ValueError("channels must be 1 to 4, not %d" % channels)
    cdef int descriptor = open_regular_file(path, MAX_IMAGE_FILE_BYTES)
    cdef FILE* stream = fdopen(descriptor, "rb")
    if stream == NULL:
        error = errno
        os.close(descriptor)
        raise OSError(error, os.strerror(error), path)
    cdef DecodedImage image = DecodedImage.__new__(DecodedImage)
    cdef int width = 0, height = 0, channels_in_file = 0, known
    try:
        with nogil:
            known = stbi_info_from_file(stream, &width, &height, &channels_in_file)
        if not known:
            raise ValueError("%s: cannot decode the image: %s" % (path, failure_reason()))
        if max_side > 0 and (width > max_side or height > max_side):
            raise ValueError("%s is %d x %d pixels; a texture here holds at most %d a side"
                             % (path, width, height, max_side))
        with nogil:
            stbi_set_flip_vertically_on_load_thread(1)
            image.pixels = stbi_load_from_file(stream, &width, &height, &channels_in_file, channels)
    finally:
        fclose(stream)
    if image.pixels == NULL:
        raise ValueError("%s: cannot decode the image: %s" % (path, failure_reason()))
    image.width = width
    image.height = height
    image.channels = channels
    return image


cdef str failure_reason():
    cdef const char* reason = stbi_failure_reason()
    return "unknown reason" if reason == NULL else (<bytes>reason).decode()


cpdef void write_png(str path, int width, int height, int channels, const unsigned char[::1] pixels) except *:
    """Write `pixels` (`channels` bytes per pixel, bottom row first) to `path` as a PNG file."""
    if width <= 0 or height <= 0 or channels < 1 or channels > 4:
        raise ValueError("cannot write a %dx%d image of %d channels" % (width, height, channels))
    if pixels.shape[0] != <Py_ssize_t>width * height * channels:
        raise ValueError("%dx%d pixels of %d channels need %d bytes, got %d"
                         % (width, height, channels, <Py_ssize_t>width * height * channels, pixels.shape[0]))
    cdef string encoded
    stbi_flip_vertically_on_write(1)
    if not stbi_write_png_to_func(velk_append_to_string, &encoded, width, height, channels, &pixels[0],
                                  width * channels):
        raise ValueError("%s: the PNG encoder failed" % path)
    with open(path, "wb") as stream:
        stream.write(encoded)
