/*
 * Reads PNG, JPEG and true-colour TGA files into one RGBA buffer per image, bottom row first. Each
 * reader opens the file and hands it to a decoder that calls allocate once the size is known and
 * fills the buffer row by row in reverse; the reader then releases the library state and closes
 * the file. libpng and libjpeg report errors by longjmp to a setjmp in the decoding function, so
 * those functions keep no object with a destructor in their own frame. After a failure the image
 * may already hold the new size and a partly filled buffer.
 */
#include "floor_image_files.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace floor_image_files {
namespace {

constexpr int RGBA = 4;

unsigned char* allocate(Image& image, int width, int height) {
    image.width = width;
    image.height = height;
    image.pixels.reset(new unsigned char[static_cast<size_t>(width) * height * RGBA]);
    return image.pixels.get();
}

// libpng's errors jump back here: its own frame holds nothing with a destructor.
bool decode_png(png_structp png, png_infop info, FILE* file, Image& image, std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_set_option(png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
    png_read_info(png, info);
    const int colour_type = png_get_color_type(png, info);
    // Together these turn every colour type into 8-bit RGBA: palettes and grey become RGB, 16-bit
    // samples are cut to 8, tRNS transparency becomes alpha, and an image still without alpha gets
    // an opaque 0xff alpha after RGB.
    if (colour_type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    png_set_strip_16(png);
    if ((colour_type & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    else if ((colour_type & PNG_COLOR_MASK_ALPHA) == 0)
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    // Lets png_read_image assemble interlaced images; png_read_update_info then reports the size
    // after all transforms.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int width = static_cast<int>(png_get_image_width(png, info));
    const int height = static_cast<int>(png_get_image_height(png, info));
    unsigned char* pixels = allocate(image, width, height);
    const size_t stride = static_cast<size_t>(width) * RGBA;
    rows.resize(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[y] = pixels + static_cast<size_t>(height - 1 - y) * stride;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    return true;
}

struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void jpeg_failed(j_common_ptr common) {
    // common->err points at base, the first member of JpegErrors, so the cast recovers the struct
    // and its jump buffer.
    std::longjmp(reinterpret_cast<JpegErrors*>(common->err)->jump, 1);
}

// libjpeg's errors jump back here: its own frame holds nothing with a destructor.
bool decode_jpeg(jpeg_decompress_struct& jpeg, FILE* file, Image& image) {
    if (setjmp(reinterpret_cast<JpegErrors*>(jpeg.err)->jump))
        return false;
    jpeg_create_decompress(&jpeg);
    jpeg_stdio_src(&jpeg, file);
    jpeg_read_header(&jpeg, TRUE);
    // The libjpeg-turbo RGBA output space makes the library write four bytes per pixel straight
    // into the buffer.
    jpeg.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&jpeg);
    const int width = static_cast<int>(jpeg.output_width);
    const int height = static_cast<int>(jpeg.output_height);
    unsigned char* pixels = allocate(image, width, height);
    const size_t stride = static_cast<size_t>(width) * RGBA;
    while (jpeg.output_scanline < jpeg.output_height) {
        JSAMPROW row = pixels + static_cast<size_t>(height - 1 - static_cast<int>(jpeg.output_scanline)) * stride;
        jpeg_read_scanlines(&jpeg, &row, 1);
    }
    jpeg_finish_decompress(&jpeg);
    return true;
}

// Expands the pixel data at `data` (up to `end`) into `pixels`, file order (bottom row first).
bool expand_tga(const unsigned char* data, const unsigned char* end, bool run_length, int pixel_bytes,
                unsigned char* pixels, size_t count) {
    unsigned char* out = pixels;
    unsigned char* const out_end = pixels + count * RGBA;
    // TGA stores blue, green, red and then alpha; 24-bit pixels get an opaque alpha of 255.
    auto store = [&](const unsigned char* in) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = pixel_bytes == 4 ? in[3] : 255;
        out += RGBA;
    };
    while (out < out_end) {
        size_t pixels_in_packet = 1;
        bool run = false;
        if (run_length) {
            if (data >= end)
                return false;
            run = (*data & 0x80) != 0;
            // A packet header's high bit marks a run and its low seven bits hold the count less
            // one, so 0x83 is a run of 4 pixels and counts range from 1 to 128.
            pixels_in_packet = (*data++ & 0x7f) + 1u;
            // A packet that would write past the image's last pixel fails the read.
            if (pixels_in_packet > static_cast<size_t>(out_end - out) / RGBA)
                return false;
        }
        if (run) {
            if (end - data < pixel_bytes)
                return false;
            store(data);
            for (size_t i = 1; i < pixels_in_packet; ++i, out += RGBA)
                std::memcpy(out, out - RGBA, RGBA);
            data += pixel_bytes;
        } else {
            if (static_cast<size_t>(end - data) < pixels_in_packet * pixel_bytes)
                return false;
            for (size_t i = 0; i < pixels_in_packet; ++i, data += pixel_bytes)
                store(data);
        }
    }
    return true;
}

}  // namespace

bool read_tga(const char* path, Image& image) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    std::vector<unsigned char> bytes;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        // If seeking fails the buffer stays empty and the size check below rejects the file.
        bytes.resize(static_cast<size_t>(std::max(0L, std::ftell(file))));
        std::rewind(file);
    }
    const bool read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    if (!read || bytes.size() < 18)
        return false;
    const unsigned char* header = bytes.data();
    const int type = header[2], depth = header[16];
    const int width = header[12] | header[13] << 8, height = header[14] | header[15] << 8;
    // Pixel data follows the 18-byte header, the image ID and, with a colour map, its entry count
    // times the entry size in whole bytes; with neither it starts at 18.
    const size_t data_offset = 18 + header[0] + static_cast<size_t>(header[1] == 1) * (header[5] | header[6] << 8)
                                                     * ((header[7] + 7) / 8);
    // Only types 2 (raw) and 10 (run-length) true colour pass, and bits 4 and 5 of the descriptor
    // must be clear, that is, the origin is at the bottom left.
    if ((type != 2 && type != 10) || (depth != 24 && depth != 32) || (header[17] & 0x30) != 0
        || data_offset > bytes.size())
        return false;
    // A zero width or height gives an empty buffer and a successful read.
    unsigned char* pixels = allocate(image, width, height);
    return expand_tga(bytes.data() + data_offset, bytes.data() + bytes.size(), type == 10, depth / 8, pixels,
                      static_cast<size_t>(width) * height);
}

bool read_png(const char* path, Image& image) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // The row pointers live in this frame, outside decode_png, so a longjmp there skips no
    // destructor of theirs.
    std::vector<png_bytep> rows;
    const bool read = info != nullptr && decode_png(png, info, file, image, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return read;
}

bool read_jpeg(const char* path, Image& image) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    jpeg_decompress_struct jpeg{};
    JpegErrors errors{};
    // The error manager is in place before decode_jpeg creates the decompressor, so every libjpeg
    // error from then on reaches jpeg_failed.
    jpeg.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jpeg_failed;
    const bool read = decode_jpeg(jpeg, file, image);
    jpeg_destroy_decompress(&jpeg);
    std::fclose(file);
    return read;
}

}  // namespace floor_image_files
