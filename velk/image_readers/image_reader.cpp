/*
 * Helpers that every reader shares. `fail` keeps one message in a fixed buffer. `reads_stopped`
 * turns the reason an InputFile stopped into such a message. `file_holds` checks a range a header
 * states against the file's size. `store_rgba_row` narrows a decoded RGBA row to the channel count
 * the caller asked for.
 */
#include "image_reader.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace velk_images {

bool ImageReader::fail(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf cuts a long message to fit `error_` and always ends it with a terminator.
    vsnprintf(error_, sizeof error_, format, arguments);
    va_end(arguments);
    return false;
}

bool ImageReader::reads_stopped() {
    switch (file_.stop()) {
    case InputFile::GREW:
        return fail("the file grew past the %llu bytes read from an image file while it was read",
                    file_.most_bytes());
    case InputFile::FAILED:
        return fail("read error: %s", std::strerror(file_.error()));
    // Covers ENDED and any other stop value, so a short file reads as one that ends early.
    default:
        return fail("the file ends before the image does");
    }
}

bool ImageReader::file_holds(long long offset, unsigned long long bytes, const char* needs) {
    const long long size = file_.size();
    if (size < 0)
        return fail("cannot tell the file's size: %s", std::strerror(errno));
    // `offset` is checked first so that `size - offset` cannot go negative, and `bytes` is
    // compared with what is left rather than adding it to `offset`, which could overflow: with
    // size 100, offset 90 and bytes 20, 20 > 10 fails.
    if (offset >= 0 && offset <= size && bytes <= static_cast<unsigned long long>(size - offset))
        return true;
    return fail("%s %llu bytes from byte %lld, the file holds %lld", needs, bytes, offset, size);
}

void store_rgba_row(const unsigned char* rgba, int width, unsigned char* out, int channels) {
    switch (channels) {
    case 4:
        // Four channels in place needs no copy, and memcpy may not be given overlapping ranges.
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
    // Any other channel count, 1 among them, stores grey alone.
    default:
        for (int x = 0; x < width; ++x, rgba += 4, ++out)
            *out = luma(rgba[0], rgba[1], rgba[2]);
        break;
    }
}

}  // namespace velk_images
