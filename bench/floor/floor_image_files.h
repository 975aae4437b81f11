// Plain C++ image file reading: what a C++ program that wants RGBA texels for a texture writes with
// libpng and libjpeg-turbo directly. The floor velk.image_file.read_image is measured against: the
// same library calls with the same transforms and output (RGBA, bottom row first, libpng and libjpeg
// writing the rows straight into one buffer allocated per image), without velk's checks of the file.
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

}  // namespace floor_image_files
