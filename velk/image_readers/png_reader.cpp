// PNG through libpng. Its transforms do every conversion (palette, tRNS, grey, alpha added or
// removed, 16 bits to 8) while libpng writes the rows straight into the result through row pointers
// taken in reverse, so the bottom row comes first.
//
// libpng reports errors by longjmp: every function that sets the jump point keeps no object with a
// destructor on its stack, and the structures are freed by the reader's destructor, whichever way a
// decode ends.
#include "image_reader.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <new>
#include <png.h>
#include <vector>
#include <zlib.h>

namespace velk_images {
namespace {

// The jump values of a decode: libpng's errors jump with 1.
constexpr int IMAGE_COMPLETE = 2;

// Follows the chunks of the bytes libpng reads, and the CRC of the chunk they are in. Once the last
// row is in, libpng would inflate whatever compressed data the file still holds, only to check that it
// ends: a few kilobytes can inflate to gigabytes. The reader stops it there and checks the rest of the
// chunk itself: the CRC of the pixel data, as libpng checks every chunk before it.
class ChunkFraming {
public:
    void pass(const unsigned char* bytes, size_t size) {
        while (size > 0) {
            const size_t take = std::min<size_t>(size, left_);
            if (part_ == HEADER)
                std::memcpy(header_ + (8 - left_), bytes, take);
            else if (part_ == DATA)
                crc_ = crc32(crc_, bytes, static_cast<uInt>(take));
            else if (part_ == CRC)
                std::memcpy(stored_crc_ + (4 - left_), bytes, take);
            left_ -= static_cast<uint32_t>(take);
            bytes += take;
            size -= take;
            if (left_ == 0)
                next_part();
        }
    }

    // Bytes up to the end of the chunk being read, its CRC included; 0 between chunks.
    uint64_t left_in_chunk() const {
        return part_ == DATA ? uint64_t(left_) + 4 : part_ == CRC ? left_ : 0;
    }

    // Whether the chunk just completed held the CRC it stored.
    bool crc_holds() const {
        return crc_ == (uint32_t(stored_crc_[0]) << 24 | uint32_t(stored_crc_[1]) << 16
                        | uint32_t(stored_crc_[2]) << 8 | stored_crc_[3]);
    }

private:
    enum Part { SIGNATURE, HEADER, DATA, CRC };

    void next_part() {
        switch (part_) {
        case SIGNATURE:
        case CRC:
            part_ = HEADER;
            left_ = 8;
            break;
        case HEADER:
            // Lengths over 2^31 are refused by libpng as it reads the same header.
            left_ = uint32_t(header_[0]) << 24 | uint32_t(header_[1]) << 16 | uint32_t(header_[2]) << 8
                    | header_[3];
            crc_ = crc32(crc32(0, nullptr, 0), header_ + 4, 4);
            part_ = DATA;
            if (left_ == 0)
                next_part();
            break;
        case DATA:
            part_ = CRC;
            left_ = 4;
            break;
        }
    }

    Part part_ = SIGNATURE;
    uint32_t left_ = 8;
    unsigned char header_[8] = {};
    unsigned char stored_crc_[4] = {};
    uint32_t crc_ = 0;
};

class PngReader final : public ImageReader {
public:
    using ImageReader::ImageReader;

    ~PngReader() override {
        if (png_ != nullptr)
            png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr);
    }

    bool read_header() override {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, on_error, on_warning);
        if (png_ == nullptr || (info_ = png_create_info_struct(png_)) == nullptr)
            return fail("out of memory");
        if (setjmp(png_jmpbuf(png_))) {
            note_size();  // when the failure came after IHDR
            return false;
        }
        png_set_read_fn(png_, this, read_data);
        // Sizes are bounded by the caller, from the header, with its own message; libpng keeps only
        // the format's own limit.
        png_set_user_limits(png_, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
        // Every chunk but IHDR, PLTE, tRNS, IDAT and IEND is skipped unread: text, profiles and the
        // rest are not used here, and compressed ones would cost inflating.
        png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
        // Some encoders state a smaller window in the zlib header (256 bytes, 1 KiB) than their stream
        // refers back over. zlib's inflate reads such streams with the largest window; libpng would
        // refuse them as "invalid distance too far back". The stream's checks (Adler-32, the chunks'
        // CRCs, its end) stay as they are.
        png_set_option(png_, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
        png_read_info(png_, info_);
        note_size();
        return true;
    }

    bool decode(unsigned char* pixels, int channels) override {
        const size_t stride = static_cast<size_t>(width_) * channels;
        try {
            rows_.resize(static_cast<size_t>(height_));
        } catch (const std::bad_alloc&) {
            return fail("out of memory");
        }
        for (int y = 0; y < height_; ++y)
            rows_[y] = pixels + static_cast<size_t>(height_ - 1 - y) * stride;
        switch (setjmp(png_jmpbuf(png_))) {
        case 0:
            break;
        case IMAGE_COMPLETE:
            return true;
        default:
            return false;
        }
        const int colour_type = png_get_color_type(png_, info_);
        const bool colour = (colour_type & PNG_COLOR_MASK_COLOR) != 0;
        const bool alpha = (colour_type & PNG_COLOR_MASK_ALPHA) != 0;
        const bool transparent = png_get_valid(png_, info_, PNG_INFO_tRNS) != 0;
        const bool wants_colour = channels >= 3, wants_alpha = channels % 2 == 0;
        if (colour_type == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb(png_);
        if (colour_type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png_, info_) < 8)
            png_set_expand_gray_1_2_4_to_8(png_);
        // 16-bit samples keep their high byte, as Pillow keeps it for 16-bit colour.
        png_set_strip_16(png_);
        if (colour && !wants_colour)
            png_set_rgb_to_gray_fixed(png_, 1, 29900, 58700);  // BT.601, as the other formats
        if (!colour && wants_colour)
            png_set_gray_to_rgb(png_);
        // Expanding a palette expands its tRNS too, so tRNS always becomes alpha, and goes when unwanted.
        if (transparent)
            png_set_tRNS_to_alpha(png_);
        if (wants_alpha && !alpha && !transparent)
            png_set_add_alpha(png_, 0xff, PNG_FILLER_AFTER);
        else if (!wants_alpha && (alpha || transparent))
            png_set_strip_alpha(png_);
        png_set_interlace_handling(png_);
        png_read_update_info(png_, info_);
        if (png_get_rowbytes(png_, info_) != stride)
            return fail("rows of %zu bytes where %zu were expected", png_get_rowbytes(png_, info_), stride);
        decoding_ = true;
        png_read_image(png_, rows_.data());
        return true;
    }


private:
    // libpng keeps IHDR's size from the moment it reads it, and refuses sizes over 2^31 - 1 before.
    void note_size() {
        width_ = static_cast<int>(png_get_image_width(png_, info_));
        height_ = static_cast<int>(png_get_image_height(png_, info_));
    }

    [[noreturn]] static void on_error(png_structp png, png_const_charp message) {
        static_cast<PngReader*>(png_get_error_ptr(png))->fail("%s", message);
        png_longjmp(png, 1);
    }

    // Warnings are for damage libpng can read past (a bad ancillary chunk, a palette index out of
    // range, which reads as black); they leave the image whole.
    static void on_warning(png_structp, png_const_charp) {}

    static void read_data(png_structp png, png_bytep data, size_t size) {
        auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
        if (reader->image_complete())
            png_longjmp(png, reader->finish_chunk() ? IMAGE_COMPLETE : 1);
        if (!reader->read_exactly(data, size))
            png_longjmp(png, 1);
        reader->framing_.pass(data, size);
    }

    // Whether libpng has written every row: it has moved past the last row of the last pass, and asks
    // for more only to look for the end of the compressed data.
    bool image_complete() const {
        return decoding_ && (png_get_current_pass_number(png_) >= 7
                             || png_get_current_row_number(png_) >= static_cast<png_uint_32>(height_));
    }

    // Reads the rest of the chunk the last row ended in, uninflated, and checks its CRC.
    bool finish_chunk() {
        unsigned char piece[4096];
        for (uint64_t left = framing_.left_in_chunk(); left > 0; left = framing_.left_in_chunk()) {
            const size_t size = static_cast<size_t>(std::min<uint64_t>(left, sizeof piece));
            if (!read_exactly(piece, size))
                return false;
            framing_.pass(piece, size);
            if (framing_.left_in_chunk() == 0 && !framing_.crc_holds())
                return fail("IDAT: CRC error");
        }
        return true;
    }

    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    std::vector<png_bytep> rows_;
    ChunkFraming framing_;
    bool decoding_ = false;
};

}  // namespace

ImageReader* new_png_reader(InputFile& file) { return new PngReader(file); }

}  // namespace velk_images
