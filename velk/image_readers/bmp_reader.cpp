// BMP as Windows and OS/2 write it: uncompressed rows of palette indices (1, 4 or 8 bits), of BGR
// (24 bits), or of 16- and 32-bit pixels whose red, green, blue and alpha fields masks place (5-5-5 and
// BGRX when the file states no masks). 24-bit pixels with masks are read where the masks place plain
// BGR, as writers make them. Run-length, JPEG and PNG data inside a BMP are refused: hosts and font
// tools write uncompressed BMP files, and each of those would be one more decoder of untrusted data
// to keep.
//
// Rows are read one at a time into a scratch row, each converted straight into its place in the
// result: a bottom-up file (the usual kind) is already in GL's order, a top-down one is turned over.
#include "image_reader.h"

#include <climits>
#include <cstring>
#include <new>
#include <vector>

namespace velk_images {
namespace {

constexpr int FILE_HEADER_BYTES = 14;
constexpr int LARGEST_INFO_HEADER = 124;

// The info header's compression values.
enum : uint32_t {
    BI_RGB = 0,
    BI_RLE8 = 1,
    BI_RLE4 = 2,
    BI_BITFIELDS = 3,
    BI_JPEG = 4,
    BI_PNG = 5,
    BI_ALPHABITFIELDS = 6,
    BI_CMYK = 11,
    BI_CMYKRLE8 = 12,
    BI_CMYKRLE4 = 13,
};

bool is_info_header_size(uint32_t size) {
    switch (size) {
    case 12:   // OS/2 1.x
    case 40:   // Windows 3
    case 52:   // with the RGB masks
    case 56:   // with the RGBA masks
    case 64:   // OS/2 2.x
    case 108:  // Windows 4
    case 124:  // Windows 5
        return true;
    default:
        return false;
    }
}

// What the pixel data of a compression not read here is, for the error; null for an unknown value.
// OS/2 2.x files give 3 and 4 meanings of their own.
const char* compressed_data(uint32_t compression, bool os2) {
    if (os2 && compression == 3)
        return "Huffman-compressed (OS/2)";
    if (os2 && compression == 4)
        return "RLE24-compressed (OS/2)";
    switch (compression) {
    case BI_RLE8:
        return "RLE8-compressed";
    case BI_RLE4:
        return "RLE4-compressed";
    case BI_JPEG:
        return "JPEG-compressed";
    case BI_PNG:
        return "PNG-compressed";
    case BI_CMYK:
        return "CMYK";
    case BI_CMYKRLE8:
        return "RLE8-compressed CMYK";
    case BI_CMYKRLE4:
        return "RLE4-compressed CMYK";
    default:
        return nullptr;
    }
}

// A field of a pixel that a mask places, as an 8-bit sample. Narrower fields are widened through a
// table, so that no pixel costs a division; wider ones keep their top 8 bits.
struct Field {
    void place(uint32_t mask) {
        present = mask != 0;
        if (!present)
            return;
        const int lowest = __builtin_ctz(mask);
        const int bits = __builtin_popcount(mask);
        const int kept = bits < 8 ? bits : 8;
        shift = lowest + bits - kept;
        kept_mask = (1u << kept) - 1u;
        for (uint32_t value = 0; value <= kept_mask; ++value)
            to_8_bits[value] = kept < 8 ? widen_to_8_bits(value, kept) : static_cast<unsigned char>(value);
    }

    unsigned char of(uint32_t pixel) const { return to_8_bits[(pixel >> shift) & kept_mask]; }

    bool present = false;
    int shift = 0;
    uint32_t kept_mask = 0;
    unsigned char to_8_bits[256] = {};
};

const char* const FIELD_NAMES[4] = {"red", "green", "blue", "alpha"};

class BmpReader final : public ImageReader {
public:
    using ImageReader::ImageReader;

    bool read_header() override {
        unsigned char info[LARGEST_INFO_HEADER];
        unsigned char head[FILE_HEADER_BYTES];
        if (!read_exactly(head, sizeof head) || !read_exactly(info, 4))
            return false;
        if (head[0] != 'B' || head[1] != 'M')
            return fail("the file does not start with \"BM\"");
        const uint32_t data_offset = load_u32le(head + 10);
        const uint32_t info_size = load_u32le(info);
        if (!is_info_header_size(info_size))
            return fail("an info header of %u bytes is not read (12, 40, 52, 56, 64, 108 or 124)", info_size);
        if (!read_exactly(info + 4, info_size - 4))
            return false;

        uint32_t planes, bits, compression = BI_RGB, colours_used = 0;
        if (info_size == 12) {
            width_ = static_cast<int>(load_u16le(info + 4));
            height_ = static_cast<int>(load_u16le(info + 6));
            planes = load_u16le(info + 8);
            bits = load_u16le(info + 10);
        } else {
            width_ = static_cast<int32_t>(load_u32le(info + 4));
            const int32_t height = static_cast<int32_t>(load_u32le(info + 8));
            if (height == INT32_MIN)
                return fail("the header states a height of %d", height);
            top_down_ = height < 0;
            height_ = top_down_ ? -height : height;
            planes = load_u16le(info + 12);
            bits = load_u16le(info + 14);
            compression = load_u32le(info + 16);
            colours_used = load_u32le(info + 32);
        }
        if (width_ <= 0)
            return fail("the header states a width of %d", width_);
        if (height_ == 0)
            return fail("the header states a height of 0");
        if (planes != 1)
            return fail("the header states %u colour planes; a BMP image has 1", planes);
        // The compression first: JPEG and PNG data state no bits per pixel.
        const bool os2 = info_size == 64;
        const bool masked = !os2 && (compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS);
        if (compression != BI_RGB && !masked) {
            if (const char* data = compressed_data(compression, os2))
                return fail("%s BMP files are not read", data);
            return fail("compression %u is not a BMP compression", compression);
        }
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return fail("pixels of %u bits are not read (1, 4, 8, 16, 24 or 32)", bits);
        if (info_size == 12 && (bits == 16 || bits == 32))
            return fail("an OS/2 1.x header holds pixels of 1, 4, 8 or 24 bits, not %u", bits);
        bits_ = static_cast<int>(bits);

        long long headers_end = FILE_HEADER_BYTES + info_size;
        if (masked) {
            if (bits != 16 && bits != 24 && bits != 32)
                return fail("bit-field masks are read for 16- and 32-bit pixels (and 24-bit ones as plain BGR), "
                            "not %u-bit ones", bits);
            uint32_t masks[4] = {};
            if (info_size == 40) {
                // The masks follow the header: the alpha mask only for BI_ALPHABITFIELDS.
                const int count = compression == BI_ALPHABITFIELDS ? 4 : 3;
                unsigned char stored[16];
                if (!read_exactly(stored, 4 * count))
                    return false;
                for (int i = 0; i < count; ++i)
                    masks[i] = load_u32le(stored + 4 * i);
                headers_end += 4 * count;
            } else {
                if (info_size == 52 && compression == BI_ALPHABITFIELDS)
                    return fail("the header is for alpha bit fields but holds no alpha mask");
                for (int i = 0; i < (info_size >= 56 ? 4 : 3); ++i)
                    masks[i] = load_u32le(info + 40 + 4 * i);
            }
            if (bits == 24) {
                // Outside the format, but writers make it, and other readers take it: 24-bit pixels with
                // masks that place them as plain BGR. An alpha mask wholly above the 24 bits (writers
                // leave 0xff000000 there) places nothing in them and is ignored, as other readers do.
                if (compression != BI_BITFIELDS)
                    return fail("24-bit pixels are read with bit fields under BI_BITFIELDS (compression 3), "
                                "not under BI_ALPHABITFIELDS (compression 6)");
                if (masks[0] != 0xff0000 || masks[1] != 0x00ff00 || masks[2] != 0x0000ff
                    || (masks[3] & 0xffffff) != 0)
                    return fail("bit-field masks are read for 16- and 32-bit pixels, and for 24-bit ones only "
                                "as plain BGR (0x00ff0000, 0x0000ff00, 0x000000ff, no alpha within the 24 bits), "
                                "not 0x%08x, 0x%08x, 0x%08x, 0x%08x", masks[0], masks[1], masks[2], masks[3]);
                layout_ = BGR;
            } else {
                if (!place_fields(masks))
                    return false;
                layout_ = MASKED;
            }
        } else if (bits <= 8) {
            layout_ = INDEXED;
        } else if (bits == 16) {
            const uint32_t masks[4] = {0x7c00, 0x03e0, 0x001f, 0};
            place_fields(masks);  // cannot fail
            layout_ = MASKED;
        } else {
            // The fourth byte of a 32-bit pixel is unused without masks: the format says so, and files
            // whose writers left it zero would otherwise come out invisible.
            layout_ = bits == 24 ? BGR : BGRX;
        }

        if (layout_ == INDEXED) {
            const uint32_t most = 1u << bits;
            colours_ = info_size == 12 || colours_used == 0 ? most : colours_used;
            if (colours_ > most)
                return fail("a palette of %u colours for %u-bit indices, which reach %u", colours_, bits, most);
            const int entry_bytes = info_size == 12 ? 3 : 4;
            const long long palette_end = headers_end + static_cast<long long>(colours_) * entry_bytes;
            if (palette_end > data_offset)
                return fail("the palette of %u colours ends at byte %lld, past the pixel data's start at byte %u",
                            colours_, palette_end, data_offset);
            unsigned char entries[256 * 4];
            if (!read_exactly(entries, static_cast<size_t>(colours_) * entry_bytes))
                return false;
            for (uint32_t i = 0; i < colours_; ++i) {
                const unsigned char* bgr = entries + i * entry_bytes;
                unsigned char* rgba = palette_ + 4 * i;
                rgba[0] = bgr[2];
                rgba[1] = bgr[1];
                rgba[2] = bgr[0];
                rgba[3] = 255;  // a palette entry's fourth byte is reserved
            }
        } else if (data_offset < headers_end) {
            return fail("the pixel data starts at byte %u, within the headers, which end at byte %lld",
                        data_offset, headers_end);
        }
        data_offset_ = data_offset;

        // Neither product overflows: a width below 2^31 of at most 32 bits. The last row may leave out
        // its padding.
        const unsigned long long row_bits = static_cast<unsigned long long>(width_) * bits;
        row_bytes_ = (row_bits + 7) / 8;
        stride_ = (row_bits + 31) / 32 * 4;
        unsigned long long before_last, data_bytes;
        if (__builtin_mul_overflow(static_cast<unsigned long long>(height_ - 1), stride_, &before_last)
            || __builtin_add_overflow(before_last, row_bytes_, &data_bytes))
            return fail("the pixel data of %d x %d pixels is larger than any file", width_, height_);
        return file_holds(data_offset_, data_bytes, "the pixel data needs");
    }

    bool decode(unsigned char* pixels, int channels) override {
        try {
            row_.resize(stride_);
            if (channels != 4)
                rgba_.resize(static_cast<size_t>(width_) * 4);
        } catch (const std::bad_alloc&) {
            return fail("out of memory");
        }
        file_.seek(data_offset_);
        const size_t out_stride = static_cast<size_t>(width_) * channels;
        for (int i = 0; i < height_; ++i) {
            if (!read_exactly(row_.data(), i == height_ - 1 ? row_bytes_ : stride_))
                return false;
            const int y = top_down_ ? height_ - 1 - i : i;
            if (!store_row(pixels + static_cast<size_t>(y) * out_stride, channels, height_ - 1 - y))
                return false;
        }
        // Whatever follows the last row is never read.
        return true;
    }

private:
    enum Layout { INDEXED, BGR, BGRX, MASKED };

    // Places the fields of 16- or 32-bit pixels (an alpha mask of 0: opaque), or says why it cannot.
    bool place_fields(const uint32_t* masks) {
        uint32_t taken = 0;
        for (int i = 0; i < 4; ++i) {
            const uint32_t mask = masks[i];
            if (mask == 0 && i < 3)
                return fail("the %s mask is empty", FIELD_NAMES[i]);
            if (bits_ == 16 && mask > 0xffff)
                return fail("the %s mask 0x%08x reaches past a 16-bit pixel", FIELD_NAMES[i], mask);
            const uint32_t shifted = mask == 0 ? 0 : mask >> __builtin_ctz(mask);
            if ((shifted & (shifted + 1)) != 0)
                return fail("the %s mask 0x%08x is not one run of bits", FIELD_NAMES[i], mask);
            if ((taken & mask) != 0)
                return fail("the %s mask 0x%08x overlaps the masks before it", FIELD_NAMES[i], mask);
            taken |= mask;
            fields_[i].place(mask);
        }
        return true;
    }

    // Converts row_ into the row at `out`, `row` from the picture's top (for errors).
    bool store_row(unsigned char* out, int channels, int row) {
        if (layout_ == BGR && channels == 3) {
            const unsigned char* in = row_.data();
            for (int x = 0; x < width_; ++x, in += 3, out += 3) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
            return true;
        }
        unsigned char* rgba = channels == 4 ? out : rgba_.data();
        switch (layout_) {
        case INDEXED:
            if (!look_up_row(rgba, row))
                return false;
            break;
        case BGR:
            swap_row<3>(rgba);
            break;
        case BGRX:
            swap_row<4>(rgba);
            break;
        case MASKED:
            if (bits_ == 16)
                unmask_row<2>(rgba);
            else
                unmask_row<4>(rgba);
            break;
        }
        if (channels != 4)
            store_rgba_row(rgba, width_, out, channels);
        return true;
    }

    bool look_up_row(unsigned char* rgba, int row) {
        const unsigned char* in = row_.data();
        if (bits_ == 8) {
            for (int x = 0; x < width_; ++x, rgba += 4)
                if (!look_up(in[x], rgba, x, row))
                    return false;
            return true;
        }
        const int per_byte = 8 / bits_;
        const unsigned index_mask = (1u << bits_) - 1u;
        for (int x = 0; x < width_; ++x, rgba += 4) {
            // The leftmost pixel of a byte is in its high bits.
            const int shift = 8 - bits_ * (x % per_byte + 1);
            if (!look_up((in[x / per_byte] >> shift) & index_mask, rgba, x, row))
                return false;
        }
        return true;
    }

    bool look_up(unsigned index, unsigned char* rgba, int x, int row) {
        if (index >= colours_)
            return fail("pixel %d of row %d from the top has colour %u, past the palette's %u colours",
                        x, row, index, colours_);
        std::memcpy(rgba, palette_ + 4 * index, 4);
        return true;
    }

    // BGR or BGRX pixels to opaque RGBA.
    template <int BYTES>
    void swap_row(unsigned char* rgba) const {
        const unsigned char* in = row_.data();
        for (int x = 0; x < width_; ++x, in += BYTES, rgba += 4) {
            rgba[0] = in[2];
            rgba[1] = in[1];
            rgba[2] = in[0];
            rgba[3] = 255;
        }
    }

    template <int BYTES>
    void unmask_row(unsigned char* rgba) const {
        const unsigned char* in = row_.data();
        for (int x = 0; x < width_; ++x, in += BYTES, rgba += 4) {
            const uint32_t pixel = BYTES == 2 ? load_u16le(in) : load_u32le(in);
            rgba[0] = fields_[0].of(pixel);
            rgba[1] = fields_[1].of(pixel);
            rgba[2] = fields_[2].of(pixel);
            rgba[3] = fields_[3].present ? fields_[3].of(pixel) : 255;
        }
    }

    Layout layout_ = INDEXED;
    int bits_ = 0;
    bool top_down_ = false;
    long long data_offset_ = 0;
    size_t row_bytes_ = 0;  // that a row's pixels take
    size_t stride_ = 0;     // from one row to the next: padded to 4 bytes
    uint32_t colours_ = 0;
    unsigned char palette_[256 * 4] = {};
    Field fields_[4];
    std::vector<unsigned char> row_;
    std::vector<unsigned char> rgba_;
};

}  // namespace

ImageReader* new_bmp_reader(InputFile& file) { return new BmpReader(file); }

}  // namespace velk_images
