#include "image_reader.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <sys/stat.h>

namespace velk_images {

bool ImageReader::fail(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(error_, sizeof error_, format, arguments);
    va_end(arguments);
    return false;
}

bool ImageReader::read_exactly(void* data, size_t size) {
    if (std::fread(data, 1, size, file_) == size)
        return true;
    if (std::ferror(file_))
        return fail("read error: %s", std::strerror(errno));
    return fail("the file ends before the image does");
}

bool ImageReader::seek_to(long long offset) {
    if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0)
        return true;
    return fail("cannot seek to byte %lld: %s", offset, std::strerror(errno));
}

long long ImageReader::file_size() const {
    struct stat status;
    if (fstat(fileno(file_), &status) != 0)
        return -1;
    return static_cast<long long>(status.st_size);
}

bool ImageReader::file_holds(long long offset, unsigned long long bytes, const char* needs) {
    const long long size = file_size();
    if (size < 0)
        return fail("cannot tell the file's size: %s", std::strerror(errno));
    if (offset >= 0 && offset <= size && bytes <= static_cast<unsigned long long>(size - offset))
        return true;
    return fail("%s %llu bytes from byte %lld, the file holds %lld", needs, bytes, offset, size);
}

void store_rgba_row(const unsigned char* rgba, int width, unsigned char* out, int channels) {
    switch (channels) {
    case 4:
        if (out != rgba)
            std::memcpy(out, rgba, static_cast<size_t>(width) * 4);
        break;
    case 3:
        for (int x = 0; x < width; ++x, rgba += 4, out += 3) {
            out[0] = rgba[0];
            out[1] = rgba[1];
            out[2] = rgba[2];
        }
        break;
    case 2:
        for (int x = 0; x < width; ++x, rgba += 4, out += 2) {
            unsigned char alpha = rgba[3];
            out[0] = luma(rgba[0], rgba[1], rgba[2]);
            out[1] = alpha;
        }
        break;
    default:
        for (int x = 0; x < width; ++x, rgba += 4, ++out)
            *out = luma(rgba[0], rgba[1], rgba[2]);
        break;
    }
}

}  // namespace velk_images
