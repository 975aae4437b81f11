// The readers of image files, one per format. Each takes a file that velk.image_file has opened and
// sniffed, reads its header, then decodes its rows straight into the caller's buffer: bottom row
// first, as GL stores images, in the number of channels asked for. The files are untrusted: a reader
// checks every size and offset against the file before it reads, and reports a file that ends early
// or does not add up as an error, never as pixels it made up.
//
// No reader touches Python: velk.image_file calls them with the GIL released.
#pragma once

#include <cstddef>
#include <cstdint>

#include "input_file.h"

namespace velk_images {

class ImageReader {
public:
    explicit ImageReader(InputFile& file) : file_(file) {}
    virtual ~ImageReader() = default;
    ImageReader(const ImageReader&) = delete;
    ImageReader& operator=(const ImageReader&) = delete;

    // Reads the header from the file's start, and no pixel data: true with width() and height() set,
    // false with error() saying why. The size is noted as soon as the header states it, also when the
    // header fails after that, so that a caller can refuse an image for its size first.
    virtual bool read_header() = 0;

    // Once, after read_header(): decodes every pixel into `pixels`, height() rows of width() * channels
    // bytes, bottom row first. Channels: 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA. True only when every
    // byte of `pixels` was written from the file; false with error() set otherwise.
    virtual bool decode(unsigned char* pixels, int channels) = 0;

    int width() const { return width_; }
    int height() const { return height_; }
    const char* error() const { return error_; }

protected:
    // Notes why the file cannot be read (printf-style); returns false, for `return fail(...)`.
    bool fail(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Reads exactly `size` bytes; false (with the error noted) when the file ends first.
    bool read_exactly(void* data, size_t size) { return file_.read(data, size) || reads_stopped(); }
    // Notes why the file's last read failed (it ended, grew past its bound or could not be read);
    // returns false.
    bool reads_stopped();
    // Whether the file holds `bytes` bytes from byte `offset` on; false, with an error that says
    // "<needs> N bytes from byte O, the file holds S", when it does not. For checking what a header
    // states before anything is read or allocated for it.
    bool file_holds(long long offset, unsigned long long bytes, const char* needs);

    InputFile& file_;
    int width_ = 0;
    int height_ = 0;

private:
    char error_[256] = "";
};

// The readers, each reading from `file`, which must outlive it. Readers of our own are
// written for BMP and TGA, which no light, well-kept library reads strictly.
ImageReader* new_png_reader(InputFile& file);
ImageReader* new_jpeg_reader(InputFile& file);
ImageReader* new_bmp_reader(InputFile& file);
ImageReader* new_tga_reader(InputFile& file);

// TGA files carry no signature: whether the first `size` bytes of a file make a header this reader
// takes (a known image type, depth and colour map, a size above zero), or the header of one of
// Pillow's 1-bit files, which the reader then refuses by name.
bool looks_like_tga(const unsigned char* head, size_t size);

// Little-endian fields of file headers and pixels.
inline uint32_t load_u16le(const unsigned char* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8;
}
inline uint32_t load_u32le(const unsigned char* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// An n-bit sample (0 < n < 8) widened to 8 bits as Pillow widens 5- and 6-bit ones: v * 255 / (2^n - 1),
// truncated, so that the largest value is 255 and files compare equal to what Pillow reads.
inline unsigned char widen_to_8_bits(unsigned value, int bits) {
    return static_cast<unsigned char>(value * 255u / ((1u << bits) - 1u));
}

// Grey as Pillow's convert("L") and ITU-R BT.601 weigh it, rounded.
inline unsigned char luma(unsigned r, unsigned g, unsigned b) {
    return static_cast<unsigned char>((r * 19595u + g * 38470u + b * 7471u + 0x8000u) >> 16);
}

// Stores a row of `width` RGBA pixels as `channels` bytes a pixel (see decode). `out` may be `rgba`
// itself: each pixel is written no further along than it was read.
void store_rgba_row(const unsigned char* rgba, int width, unsigned char* out, int channels);

}  // namespace velk_images
