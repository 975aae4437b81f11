// Plain C++ image file reading: what a C++ program that wants RGBA texels for a texture writes with
// libpng and libjpeg-turbo directly. The floor velk.image_file.read_image is measured against: the
// same library calls with the same transforms and output (RGBA, bottom row first, libpng and libjpeg
// writing the rows straight into one buffer allocated per image), without velk's checks of the file.
// TGA, which no library here reads, is the plainest loop a program would write for the benchmark's
// kind of file: the whole file read at once, its run-length packets expanded into RGBA.
#pragma once

#include <memory>

namespace floor_image_files {

struct Image {
    int width = 0;
    int height = 0;
    std::unique_ptr<unsigned char[]> pixels;  // width * height RGBA pixels, bottom row first
};

// Reads the file at `path` into `image`; false when it cannot be opened or decoded.
bool read_png(const char* path, Image& image);
bool read_jpeg(const char* path, Image& image);
// True-colour TGA of 24 or 32 bits, raw or run-length, rows bottom first as such files usually are;
// false for any other kind.
bool read_tga(const char* path, Image& image);

}  // namespace floor_image_files
