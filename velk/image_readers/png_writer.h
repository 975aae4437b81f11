// Encoding pixels as a PNG file.
#pragma once

#include <cstddef>
#include <string>

namespace velk_images {

// Appends to `bytes` the PNG file of `pixels`: `height` rows of `width` * `channels` bytes (1 to 4:
// grey, grey and alpha, RGB, RGBA), bottom row first. False with `error` set when libpng fails.
bool encode_png(const unsigned char* pixels, int width, int height, int channels, std::string* bytes,
                char* error, size_t error_size);

}  // namespace velk_images
