// TGA: true-colour pixels of 15/16 (5-5-5), 24 (BGR) or 32 bits (BGRA), grey of 8 bits or of 16 (grey
// and alpha), and 8-bit indices into a colour map of 15/16-, 24- or 32-bit entries; each raw or
// run-length encoded, from any of the four corners. 16-bit true colour is read opaque and 32-bit
// alpha as stored, as Pillow reads them. The version 2 footer and extension area are never read.
//
// Rows are converted straight into their place in the result, run-length packets as they are read
// from the file's buffer, raw rows through a scratch row of file pixels.
#include "image_reader.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace velk_images {
namespace {

constexpr int HEADER_BYTES = 18;
// Run-length packets hold at most this many pixels.
constexpr int LONGEST_PACKET = 128;

enum ImageKind { COLOUR_MAPPED = 1, TRUE_COLOUR = 2, GREY = 3 };

// Descriptor bits.
constexpr unsigned RIGHT_TO_LEFT = 0x10;
constexpr unsigned TOP_FIRST = 0x20;
constexpr unsigned INTERLEAVING = 0xc0;

struct Header {
    explicit Header(const unsigned char* bytes)
        : id_length(bytes[0]), map_type(bytes[1]), image_type(bytes[2]), map_first(load_u16le(bytes + 3)),
          map_length(load_u16le(bytes + 5)), map_entry_bits(bytes[7]), width(load_u16le(bytes + 12)),
          height(load_u16le(bytes + 14)), depth(bytes[16]), descriptor(bytes[17]) {}

    ImageKind kind() const { return static_cast<ImageKind>(image_type & 7); }
    bool run_length() const { return (image_type & 8) != 0; }

    unsigned id_length, map_type, image_type, map_first, map_length, map_entry_bits;
    unsigned width, height, depth, descriptor;
};

// What becomes of a header, from its own bytes alone, so that looks_like_tga can tell TGA files by it.
enum Verdict {
    READ,
    REFUSED,
    // Pillow writes 1-bit images as grey of depth 1, which the format does not have. They are told
    // apart, so that they are refused by name rather than as no image at all.
    ONE_BIT,
};

// Why a header is not read.
struct Reason {
    Verdict say(Verdict verdict, const char* format, ...) __attribute__((format(printf, 3, 4))) {
        va_list arguments;
        va_start(arguments, format);
        vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
        return verdict;
    }

    char text[128] = "";
};

Verdict judge(const Header& header, Reason& reason) {
    if (header.map_type > 1)
        return reason.say(REFUSED, "colour-map type %u is not TGA's 0 or 1", header.map_type);
    switch (header.image_type) {
    case 1: case 2: case 3: case 9: case 10: case 11:
        break;
    case 0:
        return reason.say(REFUSED, "the file holds no image (image type 0)");
    case 32: case 33:
        return reason.say(REFUSED, "Huffman-compressed TGA files are not read");
    default:
        return reason.say(REFUSED, "image type %u is not a TGA image type", header.image_type);
    }
    if ((header.descriptor & INTERLEAVING) != 0)
        return reason.say(REFUSED, "interleaved rows (descriptor 0x%02x) are not read", header.descriptor);
    if (header.width == 0 || header.height == 0)
        return reason.say(REFUSED, "it is %u x %u pixels", header.width, header.height);
    const unsigned depth = header.depth, entry_bits = header.map_entry_bits;
    switch (header.kind()) {
    case COLOUR_MAPPED:
        if (header.map_type != 1 || header.map_length == 0)
            return reason.say(REFUSED, "the image is colour-mapped but holds no colour map");
        if (depth != 8)
            return reason.say(REFUSED, "colour-map indices of %u bits are not read (8)", depth);
        if (entry_bits != 15 && entry_bits != 16 && entry_bits != 24 && entry_bits != 32)
            return reason.say(REFUSED, "colour-map entries of %u bits are not read (15, 16, 24 or 32)", entry_bits);
        if (header.map_first > 255)
            return reason.say(REFUSED, "the colour map starts at index %u, past what 8-bit indices reach",
                              header.map_first);
        return READ;
    case TRUE_COLOUR:
        if (depth != 15 && depth != 16 && depth != 24 && depth != 32)
            return reason.say(REFUSED, "true-colour pixels of %u bits are not read (15, 16, 24 or 32)", depth);
        return READ;
    default:
        if (depth == 1)
            return reason.say(ONE_BIT, "1-bit pixels are not read: TGA has no such kind; save the image as 8-bit grey");
        if (depth != 8 && depth != 16)
            return reason.say(REFUSED, "grey pixels of %u bits are not read (8, or 16 with alpha)", depth);
        return READ;
    }
}

unsigned char widen_5_bits(uint32_t value) { return widen_to_8_bits(value & 31u, 5); }

// A 5-5-5 pixel, red in the high bits, as opaque RGBA. The top bit is left unread: writers set it as
// alpha, as an overlay bit or not at all, and Pillow reads these pixels opaque too.
void store_555(const unsigned char* in, unsigned char* rgba) {
    const uint32_t pixel = load_u16le(in);
    rgba[0] = widen_5_bits(pixel >> 10);
    rgba[1] = widen_5_bits(pixel >> 5);
    rgba[2] = widen_5_bits(pixel);
    rgba[3] = 255;
}

class TgaReader final : public ImageReader {
public:
    using ImageReader::ImageReader;

    bool read_header() override {
        unsigned char bytes[HEADER_BYTES];
        if (!read_exactly(bytes, sizeof bytes))
            return false;
        const Header header(bytes);
        width_ = static_cast<int>(header.width);
        height_ = static_cast<int>(header.height);
        Reason reason;
        if (judge(header, reason) != READ)
            return fail("%s", reason.text);
        kind_ = header.kind();
        run_length_ = header.run_length();
        pixel_bytes_ = static_cast<int>((header.depth + 7) / 8);
        right_to_left_ = (header.descriptor & RIGHT_TO_LEFT) != 0;
        top_first_ = (header.descriptor & TOP_FIRST) != 0;

        const long long map_offset = HEADER_BYTES + header.id_length;
        // A true-colour or grey image may still carry a map (of entries of any size); it is skipped.
        const long long map_bytes = header.map_type == 1
            ? static_cast<long long>(header.map_length) * ((header.map_entry_bits + 7) / 8) : 0;
        if (kind_ == COLOUR_MAPPED && !read_map(header, map_offset, map_bytes))
            return false;
        data_offset_ = map_offset + map_bytes;

        const unsigned long long pixels = static_cast<unsigned long long>(width_) * height_;
        if (!run_length_)
            return file_holds(data_offset_, pixels * pixel_bytes_, "the pixel data needs");
        // The fewest bytes that can hold the pixels: all in runs of the longest packets.
        const unsigned long long packets = (pixels + LONGEST_PACKET - 1) / LONGEST_PACKET;
        return file_holds(data_offset_, packets * (1 + pixel_bytes_), "the run-length data needs at least");
    }

    bool decode(unsigned char* pixels, int channels) override {
        try {
            if (!run_length_)
                row_.resize(static_cast<size_t>(width_) * pixel_bytes_);
            if (channels != 4)
                rgba_.resize(static_cast<size_t>(width_) * 4);
        } catch (const std::bad_alloc&) {
            return fail("out of memory");
        }
        file_.seek(data_offset_);
        const size_t out_stride = static_cast<size_t>(width_) * channels;
        for (int i = 0; i < height_; ++i) {
            const int y = top_first_ ? height_ - 1 - i : i;
            unsigned char* out = pixels + static_cast<size_t>(y) * out_stride;
            unsigned char* rgba = channels == 4 ? out : rgba_.data();
            // Pixels go in from the row's left end, or from its right end for right-to-left rows.
            Row row{right_to_left_ ? rgba + static_cast<size_t>(width_ - 1) * 4 : rgba, right_to_left_ ? -4 : 4,
                    height_ - 1 - y};
            const bool read = run_length_ ? expand_row(row, static_cast<long long>(i) * width_)
                                          : read_exactly(row_.data(), row_.size())
                                                && convert(row_.data(), width_, row.start, row.step, 0, row.from_top);
            if (!read)
                return false;
            if (channels != 4)
                store_rgba_row(rgba, width_, out, channels);
        }
        // Whatever follows the pixels (the footer, the extension area) is never read.
        return true;
    }

private:
    // Where a row's RGBA pixels go: the first at `start`, each next one `step` bytes on; `from_top`
    // counts the row from the picture's top (for errors).
    struct Row {
        unsigned char* at(int x) const { return start + x * step; }

        unsigned char* start;
        ptrdiff_t step;
        int from_top;
    };

    // Reads the colour map into palette_, by index: entry i is index map_first + i. Entries past
    // index 255 are never reached by 8-bit indices and are not kept.
    bool read_map(const Header& header, long long offset, long long bytes) {
        if (!file_holds(offset, static_cast<unsigned long long>(bytes), "the colour map needs"))
            return false;
        try {
            // The row's scratch, free until decode: at most 65535 entries of 4 bytes.
            row_.resize(static_cast<size_t>(bytes));
        } catch (const std::bad_alloc&) {
            return fail("out of memory");
        }
        file_.seek(offset);
        if (!read_exactly(row_.data(), row_.size()))
            return false;
        map_first_ = header.map_first;
        map_end_ = std::min(header.map_first + header.map_length, 256u);
        const int entry_bytes = static_cast<int>((header.map_entry_bits + 7) / 8);
        const unsigned char* entry = row_.data();
        for (unsigned index = map_first_; index < map_end_; ++index, entry += entry_bytes) {
            unsigned char* rgba = palette_ + 4 * index;
            if (entry_bytes == 2) {
                store_555(entry, rgba);
            } else {
                rgba[0] = entry[2];
                rgba[1] = entry[1];
                rgba[2] = entry[0];
                rgba[3] = entry_bytes == 4 ? entry[3] : 255;
            }
        }
        return true;
    }

    // Fills the row from run-length packets, `done` pixels of the image being in rows before it. A
    // packet may go on into the next row, and is kept for it. One that runs past the image's last
    // pixel is an error rather than cut short: the data then disagrees with the header's size.
    bool expand_row(const Row& row, long long done) {
        const long long total = static_cast<long long>(width_) * height_;
        int x = 0;
        while (x < width_) {
            if (packet_left_ == 0) {
                const unsigned char* packet = take_packet_bytes(1, done + x, total);
                if (packet == nullptr)
                    return false;
                packet_left_ = (*packet & 0x7fu) + 1;
                packet_is_run_ = (*packet & 0x80u) != 0;
                if (packet_left_ > total - (done + x))
                    return fail("a run-length packet of %d pixels starts at pixel %lld of the image's %lld",
                                packet_left_, done + x, total);
                if (packet_is_run_) {
                    // A run's pixel is converted once, into run_rgba_, and copied from there.
                    const unsigned char* pixel = take_packet_bytes(pixel_bytes_, done + x, total);
                    if (pixel == nullptr || !convert(pixel, 1, run_rgba_, 4, x, row.from_top))
                        return false;
                }
            }
            const int count = std::min(packet_left_, width_ - x);
            if (packet_is_run_) {
                unsigned char* out = row.at(x);
                for (int i = 0; i < count; ++i, out += row.step)
                    std::memcpy(out, run_rgba_, 4);
            } else {
                const size_t size = static_cast<size_t>(count) * pixel_bytes_;
                const unsigned char* data = take_packet_bytes(size, done + x, total);
                if (data == nullptr || !convert(data, count, row.at(x), row.step, x, row.from_top))
                    return false;
            }
            x += count;
            packet_left_ -= count;
        }
        return true;
    }

    // The next `size` bytes of packets (at most 1 + 128 pixels' worth), or null with the error noted.
    const unsigned char* take_packet_bytes(size_t size, long long pixel, long long total) {
        if (const unsigned char* data = file_.take(size))
            return data;
        if (file_.stop() == InputFile::ENDED)
            fail("the run-length data ends at pixel %lld of %lld", pixel, total);
        else
            reads_stopped();
        return nullptr;
    }

    // Converts `count` file pixels at `in` into RGBA at `out`, each `step` bytes after the one before;
    // `first` is the first one's place in its row and `from_top` the row's (for errors).
    bool convert(const unsigned char* in, int count, unsigned char* out, ptrdiff_t step, int first, int from_top) {
        switch (kind_) {
        case COLOUR_MAPPED:
            for (int x = 0; x < count; ++x, ++in, out += step) {
                const unsigned index = *in;
                if (index < map_first_ || index >= map_end_) {
                    const int column = first + x;
                    return fail("pixel %d of row %d from the top has colour %u, outside the colour map's "
                                "%u to %u", right_to_left_ ? width_ - 1 - column : column, from_top, index,
                                map_first_, map_end_ - 1);
                }
                std::memcpy(out, palette_ + 4 * index, 4);
            }
            break;
        case GREY:
            for (int x = 0; x < count; ++x, in += pixel_bytes_, out += step) {
                out[0] = out[1] = out[2] = in[0];
                out[3] = pixel_bytes_ == 2 ? in[1] : 255;
            }
            break;
        case TRUE_COLOUR:
            switch (pixel_bytes_) {
            case 2:
                for (int x = 0; x < count; ++x, in += 2, out += step)
                    store_555(in, out);
                break;
            case 3:
                for (int x = 0; x < count; ++x, in += 3, out += step) {
                    out[0] = in[2];
                    out[1] = in[1];
                    out[2] = in[0];
                    out[3] = 255;
                }
                break;
            default:
                for (int x = 0; x < count; ++x, in += 4, out += step) {
                    out[0] = in[2];
                    out[1] = in[1];
                    out[2] = in[0];
                    out[3] = in[3];
                }
                break;
            }
            break;
        }
        return true;
    }

    ImageKind kind_ = TRUE_COLOUR;
    bool run_length_ = false;
    bool right_to_left_ = false;
    bool top_first_ = false;
    int pixel_bytes_ = 0;
    long long data_offset_ = 0;
    unsigned map_first_ = 0;
    unsigned map_end_ = 0;  // past the last index the map holds
    unsigned char palette_[256 * 4] = {};
    // The packet being expanded: pixels still to come, and the pixel of a run, as RGBA.
    int packet_left_ = 0;
    bool packet_is_run_ = false;
    unsigned char run_rgba_[4] = {};
    std::vector<unsigned char> row_;
    std::vector<unsigned char> rgba_;
};

}  // namespace

ImageReader* new_tga_reader(InputFile& file) { return new TgaReader(file); }

bool looks_like_tga(const unsigned char* head, size_t size) {
    if (size < HEADER_BYTES)
        return false;
    Reason reason;
    return judge(Header(head), reason) != REFUSED;
}

}  // namespace velk_images
