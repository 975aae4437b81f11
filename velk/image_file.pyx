"""Image files in and out, through stb_image and stb_image_write.

This is the one module that compiles stb's implementation; everything else that reads or writes an
image calls it. Pixel rows are in GL's order both ways: the first row in memory is the bottom row of the
picture, as glTexImage2D expects and glReadPixels delivers.
"""
from libcpp.string cimport string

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

    unsigned char* stbi_load_from_memory(const unsigned char* buffer, int length, int* x, int* y,
                                         int* channels_in_file, int desired_channels) nogil
    void stbi_image_free(void* pixels) nogil
    void stbi_set_flip_vertically_on_load_thread(int flag) nogil
    const char* stbi_failure_reason()
    int stbi_write_png_to_func(stbi_write_func* func, void* context, int w, int h, int comp,
                               const void* data, int stride_in_bytes)
    void stbi_flip_vertically_on_write(int flag)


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


cpdef DecodedImage read_image(str path, int channels=4):
    """Decode the image file at `path` (PNG, JPEG, BMP, TGA, ...) into `channels` bytes per pixel.

    A missing file raises the usual FileNotFoundError; data that is no image raises ValueError.
    """
    if channels < 1 or channels > 4:
        raise ValueError("channels must be 1 to 4, not %d" % channels)
    with open(path, "rb") as stream:
        encoded = stream.read()
    cdef const unsigned char* data = encoded
    cdef Py_ssize_t length = len(encoded)
    if length > 0x7fffffff:
        raise ValueError("%s: image files of 2 GiB and more are not supported" % path)
    cdef DecodedImage image = DecodedImage.__new__(DecodedImage)
    cdef int width = 0, height = 0, channels_in_file = 0
    with nogil:
        stbi_set_flip_vertically_on_load_thread(1)
        image.pixels = stbi_load_from_memory(data, <int>length, &width, &height, &channels_in_file, channels)
    if image.pixels == NULL:
        raise ValueError("%s: cannot decode the image: %s" % (path, (<bytes>stbi_failure_reason()).decode()))
    image.width = width
    image.height = height
    image.channels = channels
    return image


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
