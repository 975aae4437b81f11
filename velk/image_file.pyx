# distutils: sources = velk/image_readers/input_file.cpp velk/image_readers/image_reader.cpp velk/image_readers/png_reader.cpp velk/image_readers/jpeg_reader.cpp velk/image_readers/bmp_reader.cpp velk/image_readers/tga_reader.cpp velk/image_readers/png_writer.cpp
# distutils: depends = velk/image_readers/input_file.h velk/image_readers/image_reader.h velk/image_readers/png_writer.h
# distutils: libraries = png jpeg z
"""Image files in and out. Rows are in GL's order both ways: the first row in memory is the bottom row
of the picture, as glTexImage2D expects and glReadPixels delivers.

Image files are untrusted input, named by hosts and by data files. Only regular files of a bounded size
are opened (velk.data_file), and read no further than that bound should they grow while they are read
(image_readers/input_file.h); the format is told from the file's first bytes, never from its name; the
size comes from the header and is checked before a pixel is decoded; and a file that ends early or does
not add up is refused, never filled in. PNG is read and written through libpng and JPEG read through
libjpeg-turbo, the fuzzed decoders that browsers and Pillow use; BMP and TGA through small strict readers
of our own (velk/image_readers/, one file per format).
"""
from cpython.bytes cimport PyBytes_FromStringAndSize
from libc.errno cimport errno
from libc.stdlib cimport calloc, free
from posix.mman cimport (MADV_HUGEPAGE, MAP_ANONYMOUS, MAP_FAILED, MAP_PRIVATE, PROT_READ, PROT_WRITE, madvise,
                         mmap, munmap)
from libcpp.string cimport string
import os

from velk.data_file cimport open_regular_file

# Image files of more bytes than this are refused before a byte is read: an RGBA image of the largest
# size a driver's texture takes (16384 texels a side) is 1 GiB uncompressed, and compression only
# makes files smaller, but for a few bytes of headers.
MAX_IMAGE_FILE_BYTES = (1 << 30) + (1 << 20)

# The largest width and height read where no texture sets the bound (read_image's default, image_size).
MAX_IMAGE_SIDE = 16384

FORMATS_READ = "PNG, JPEG, BMP and TGA"

cdef extern from "image_readers/input_file.h" namespace "velk_images" nogil:
    # Takes the descriptor, which it closes, also when it throws for want of memory.
    InputFile* new_input_file "new velk_images::InputFile" (int descriptor,
                                                             unsigned long long most_bytes) except +MemoryError
    void delete_input_file "delete" (InputFile* file)

cdef extern from "image_readers/image_reader.h" namespace "velk_images" nogil:
    ImageReader* new_png_reader(InputFile& file) except +MemoryError
    ImageReader* new_jpeg_reader(InputFile& file) except +MemoryError
    ImageReader* new_bmp_reader(InputFile& file) except +MemoryError
    ImageReader* new_tga_reader(InputFile& file) except +MemoryError
    bint looks_like_tga(const unsigned char* head, size_t size)
    # C++'s delete, so that the reader's destructor frees what its library holds.
    void delete_reader "delete" (ImageReader* reader)

cdef extern from "image_readers/png_writer.h" namespace "velk_images" nogil:
    bint encode_png(const unsigned char* pixels, int width, int height, int channels, string* data,
                    char* error, size_t error_size)

cdef extern from "<unistd.h>" nogil:
    ssize_t pread(int descriptor, void* buffer, size_t count, long offset)

# Enough of a file's start to tell its format: the longest signature below, and TGA's 18-byte header.
cdef enum:
    HEAD_BYTES = 32
    # Pixels of this many bytes or more get a mapping of their own, advised onto the kernel's 2 MiB
    # pages: the kernel hands the mapping over zeroed, as calloc would, and the decoder's first writes
    # fault in one page per 2 MiB instead of one per 4 KiB. A fault costs far more than zeroing its
    # 4 KiB, most of all in a virtual machine: the 32768 faults of the 128 MiB of an 8192 x 4096 star
    # map took most of the time of its decode. From this size on, glibc maps every calloc of its own
    # too (its threshold for that grows to 32 MiB at most), so each decode paid those faults; smaller
    # pixels stay with calloc, which reuses pages the process has from one image to the next.
    OWN_MAPPING_BYTES = 1 << 25

# Formats told by their signature and refused by name.
REFUSED_SIGNATURES = [
    (b"GIF87a", "a GIF"), (b"GIF89a", "a GIF"), (b"8BPS", "a PSD"), (b"#?RADIANCE", "an HDR"),
    (b"#?RGBE", "an HDR"), (b"\x53\x80\xf6\x34", "a PIC"),
]


cdef unsigned char* zeroed_pixels(size_t size, size_t* mapped_bytes) nogil:
    """`size` zeroed bytes, NULL when there is no memory for them; `mapped_bytes` is set to `size` when
    they are a mapping of their own (see OWN_MAPPING_BYTES), to be unmapped, and to 0 when they are
    calloc's, to be freed."""
    mapped_bytes[0] = 0
    if size < OWN_MAPPING_BYTES:
        return <unsigned char*>calloc(size, 1)
    cdef void* pixels = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
    if pixels == MAP_FAILED:
        return NULL
    # Advice only: where the kernel has no large pages to give, 4 KiB pages serve as before.
    madvise(pixels, size, MADV_HUGEPAGE)
    mapped_bytes[0] = size
    return <unsigned char*>pixels


cdef str format_of(bytes head, str path):
    """The format of a file that starts with `head`; ValueError naming `path` for any other."""
    if head.startswith(b"\x89PNG\r\n\x1a\n"):
        return "PNG"
    if head.startswith(b"\xff\xd8\xff"):
        return "JPEG"
    if head.startswith(b"BM"):
        return "BMP"
    for signature, name in REFUSED_SIGNATURES:
        if head.startswith(signature):
            raise ValueError("%s is %s image; the image files read are %s" % (path, name, FORMATS_READ))
    if len(head) >= 3 and head[0:1] == b"P" and head[1:2] in b"1234567" and head[2:3] in b" \t\r\n":
        raise ValueError("%s is a PNM image; the image files read are %s" % (path, FORMATS_READ))
    if looks_like_tga(head, len(head)):
        return "TGA"
    raise ValueError("%s: not an image file of a format read here (%s)" % (path, FORMATS_READ))


cdef class DecodedImage:
    """Decoded 8-bit pixels of an image file, `channels` bytes per pixel, bottom row first."""

    def __cinit__(self):
        self.pixels = NULL

    def __dealloc__(self):
        if self.mapped_bytes != 0:
            munmap(self.pixels, self.mapped_bytes)
        else:
            free(self.pixels)

    def tobytes(self):
        """A copy of the pixels, bottom row first."""
        if self.pixels == NULL:
            return b""
        return PyBytes_FromStringAndSize(<char*>self.pixels, <Py_ssize_t>self.width * self.height * self.channels)


cdef class ImageSource:
    """An image file opened and its header read (see velk.image_file.open_image); made only there."""

    def __cinit__(self):
        self.file = NULL
        self.reader = NULL

    def __dealloc__(self):
        self.close()

    def __repr__(self):
        return "<ImageSource %r: %s, %d x %d>" % (self.path, self.format, self.width, self.height)

    cdef void close(self):
        # The reader first: it reads from the file.
        if self.reader != NULL:
            delete_reader(self.reader)
            self.reader = NULL
        if self.file != NULL:
            delete_input_file(self.file)
            self.file = NULL

    cdef DecodedImage decode(self, int channels):
        """Every pixel, as `channels` (1 to 4) bytes a pixel; closes the file. ValueError naming the file
        when the pixels cannot be decoded; MemoryError when they do not fit."""
        if channels < 1 or channels > 4:
            raise ValueError("channels must be 1 to 4, not %d" % channels)
        if self.reader == NULL:
            raise ValueError("%s: the image was decoded or closed already" % self.path)
        cdef DecodedImage image = DecodedImage.__new__(DecodedImage)
        # Whole: an image that decodes writes every byte, and one that does not is dropped.
        image.pixels = zeroed_pixels(<size_t>self.width * self.height * channels, &image.mapped_bytes)
        if image.pixels == NULL:
            self.close()
            raise MemoryError("%s: no memory for %d x %d pixels of %d bytes" % (self.path, self.width,
                                                                                self.height, channels))
        # Taken from the object first, so that nothing else can reach the reader while the GIL is out.
        cdef ImageReader* reader = self.reader
        self.reader = NULL
        cdef bint decoded
        try:
            with nogil:
                decoded = reader.decode(image.pixels, channels)
            if not decoded:
                raise ValueError("%s: cannot decode the %s image: %s"
                                 % (self.path, self.format, reader.error().decode("utf-8", "replace")))
        finally:
            delete_reader(reader)
            self.close()
        image.width = self.width
        image.height = self.height
        image.channels = channels
        return image


cdef ImageSource open_image(str path, int max_side, str holder):
    if path is None:
        raise TypeError("an image path is required")
    cdef int descriptor = open_regular_file(path, MAX_IMAGE_FILE_BYTES)
    # The head is read beside the file's buffer, whose reads then start at the file's first byte.
    cdef unsigned char head[HEAD_BYTES]
    cdef ssize_t length = pread(descriptor, head, HEAD_BYTES, 0)
    if length < 0:
        error = errno
        os.close(descriptor)
        raise OSError(error, os.strerror(error), path)
    cdef ImageSource source = ImageSource.__new__(ImageSource)
    source.file = new_input_file(descriptor, MAX_IMAGE_FILE_BYTES)
    source.path = path
    source.format = format_of(<bytes>head[:length], path)
    if source.format == "PNG":
        source.reader = new_png_reader(source.file[0])
    elif source.format == "JPEG":
        source.reader = new_jpeg_reader(source.file[0])
    elif source.format == "BMP":
        source.reader = new_bmp_reader(source.file[0])
    else:
        source.reader = new_tga_reader(source.file[0])
    cdef bint known
    with nogil:
        known = source.reader.read_header()
    source.width = source.reader.width()
    source.height = source.reader.height()
    # The size first: a header that states a size refused here is refused for it, whatever follows.
    if source.width > max_side or source.height > max_side:
        raise ValueError("%s is %d x %d pixels; %s holds at most %d a side"
                         % (path, source.width, source.height, holder, max_side))
    if not known:
        raise ValueError("%s: cannot decode the %s image: %s"
                         % (path, source.format, source.reader.error().decode("utf-8", "replace")))
    if source.width <= 0 or source.height <= 0:
        raise ValueError("%s: cannot decode the %s image: it is %d x %d pixels"
                         % (path, source.format, source.width, source.height))
    return source


cpdef DecodedImage read_image(str path, int channels=4, int max_side=MAX_IMAGE_SIDE):
    """Decode the image file at `path` (PNG, JPEG, BMP or TGA) into `channels` bytes per pixel (1 grey,
    2 grey and alpha, 3 RGB, 4 RGBA), bottom row first.

    Only a regular file of at most MAX_IMAGE_FILE_BYTES is read (see velk.data_file), and an image
    wider or taller than `max_side` pixels is refused from its header, before a pixel is decoded. A
    missing file raises the usual FileNotFoundError; a file that is no image of these formats, or one
    that cannot be decoded whole, raises ValueError naming the file. 16-bit samples keep their high byte.
    """
    if path is None:
        raise TypeError("an image path is required")
    if channels < 1 or channels > 4:
        raise ValueError("channels must be 1 to 4, not %d" % channels)
    if max_side < 1:
        raise ValueError("max_side must be at least 1, not %d" % max_side)
    return open_image(path, max_side, "an image read here").decode(channels)


cpdef tuple image_size(str path):
    """(width, height) of the image file at `path`, from its header alone, with read_image's checks of
    the file; images of more than MAX_IMAGE_SIDE pixels a side are refused."""
    cdef ImageSource source = open_image(path, MAX_IMAGE_SIDE, "an image read here")
    source.close()
    return source.width, source.height


cpdef void write_png(str path, int width, int height, int channels, const unsigned char[::1] pixels) except *:
    """Write `pixels` (`channels` bytes per pixel, bottom row first) to `path` as a PNG file."""
    if path is None:
        raise TypeError("a PNG path is required")
    if width <= 0 or height <= 0 or channels < 1 or channels > 4:
        raise ValueError("cannot write a %dx%d image of %d channels" % (width, height, channels))
    if pixels is None:
        raise TypeError("pixels are required")
    if pixels.shape[0] != <Py_ssize_t>width * height * channels:
        raise ValueError("%dx%d pixels of %d channels need %d bytes, got %d"
                         % (width, height, channels, <Py_ssize_t>width * height * channels, pixels.shape[0]))
    cdef string encoded
    cdef char error[256]
    cdef bint written
    with nogil:
        written = encode_png(&pixels[0], width, height, channels, &encoded, error, sizeof(error))
    if not written:
        raise ValueError("%s: the PNG encoder failed: %s" % (path, error.decode("utf-8", "replace")))
    with open(path, "wb") as stream:
        stream.write(encoded)
