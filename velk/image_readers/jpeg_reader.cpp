// JPEG through libjpeg-turbo, which writes RGBA, RGB or grey rows itself, straight into the result in
// reverse order, so the bottom row comes first. CMYK files go through one row of scratch and come
// out as RGB, as a viewer shows them.
//
// libjpeg reports errors by longjmp: every function that sets the jump point keeps no object with a
// destructor on its stack, and the decompressor is destroyed by the reader's destructor, whichever way
// a decode ends. Warnings that data is missing or corrupt are errors here: libjpeg would go on with
// made-up data.
#include "image_reader.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include <jpeglib.h>  // before jerror.h, whose codes depend on the library's configuration
#include <jerror.h>

namespace velk_images {
namespace {

// A progressive file may hold any number of scans, each going over the whole image again: a small
// file could keep a decode busy for hours. So the scans are bounded: at most 500, as libjpeg-turbo's
// own tools suggest, and over large images no more than the work of 20 passes over 16384 x 16384
// pixels (about 2 s here where the scans are nearly empty), but never below 20 scans: encoders write
// 6 to 20. libjpeg takes in every scan of such a file before it gives the first row, so the scans are
// counted before it starts: a file of more is refused without a scan decoded or its coefficients
// allocated.
constexpr long long MOST_SCANS = 500;
constexpr long long SCANS_ALWAYS_READ = 20;
constexpr long long MOST_SCANNED_PIXELS = SCANS_ALWAYS_READ * 16384 * 16384;

// What libjpeg may allocate beyond the coefficients of a multi-scan file: its row buffers and tables.
constexpr long WORKING_MEMORY = 16L << 20;

// Marker codes that jpeglib.h does not name.
constexpr int SOI = 0xd8;
constexpr int SOS = 0xda;
constexpr int TEM = 0x01;

// Rows asked of libjpeg at once; it hands out at most its own row group (up to 16 rows) a call.
constexpr int ROWS_AT_ONCE = 16;

class JpegReader final : public ImageReader {
public:
    using ImageReader::ImageReader;

    ~JpegReader() override {
        jpeg_destroy_decompress(&jpeg_);  // nothing to free while `jpeg_.mem` is null
    }

    bool read_header() override {
        jpeg_.err = jpeg_std_error(&errors_.base);
        errors_.base.error_exit = on_error;
        errors_.base.emit_message = on_message;
        errors_.reader = this;
        progress_.progress_monitor = on_progress;
        if (setjmp(errors_.jump)) {
            note_size();  // when the failure came after the frame header
            return false;
        }
        jpeg_create_decompress(&jpeg_);
        jpeg_.progress = &progress_;
        source_.init_source = [](j_decompress_ptr) {};
        source_.fill_input_buffer = fill_input_buffer;
        source_.skip_input_data = skip_input_data;
        source_.resync_to_restart = jpeg_resync_to_restart;
        source_.term_source = [](j_decompress_ptr) {};
        jpeg_.src = &source_;
        // Asked for an image, libjpeg refuses a file of tables alone itself, and a file source never
        // suspends: anything but OK would be a fault of ours.
        if (jpeg_read_header(&jpeg_, TRUE) != JPEG_HEADER_OK)
            return fail("libjpeg read no image header");
        note_size();
        // libjpeg's arithmetic decoder fills data missing before a marker with zeros without a word,
        // where its Huffman decoder warns: such a file would load with made-up pixels. Few encoders
        // write arithmetic coding, and browsers do not read it either.
        if (jpeg_.arith_code)
            return fail("arithmetic-coded JPEG files are not read");
        return true;
    }

    bool decode(unsigned char* pixels, int channels) override {
        const size_t stride = static_cast<size_t>(width_) * channels;
        const bool cmyk = jpeg_.jpeg_color_space == JCS_CMYK || jpeg_.jpeg_color_space == JCS_YCCK;
        try {
            if (cmyk)
                scratch_.resize(static_cast<size_t>(width_) * 4);
        } catch (const std::bad_alloc&) {
            return fail("out of memory");
        }
        if (setjmp(errors_.jump))
            return false;
        if (jpeg_.jpeg_color_space == JCS_UNKNOWN)
            return fail("a colour space of %d components is not read", jpeg_.num_components);
        jpeg_.out_color_space = cmyk ? JCS_CMYK
                                : channels == 4 ? JCS_EXT_RGBA
                                : channels == 3 ? JCS_RGB
                                : JCS_GRAYSCALE;
        jpeg_.mem->max_memory_to_use = WORKING_MEMORY + coefficient_bytes();
        most_scans_ = std::max(SCANS_ALWAYS_READ,
                               std::min(MOST_SCANS, MOST_SCANNED_PIXELS / (static_cast<long long>(width_) * height_)));
        if (jpeg_has_multiple_scans(&jpeg_) && !scans_within_bound())
            return false;
        jpeg_start_decompress(&jpeg_);
        const int given = jpeg_.output_components;
        if (jpeg_.output_width != static_cast<JDIMENSION>(width_)
            || jpeg_.output_height != static_cast<JDIMENSION>(height_)
            || given != (cmyk ? 4 : channels == 2 ? 1 : channels))
            return fail("libjpeg gives %u x %u pixels of %d components", jpeg_.output_width,
                        jpeg_.output_height, given);
        JSAMPROW rows[ROWS_AT_ONCE];
        while (jpeg_.output_scanline < jpeg_.output_height) {
            const JDIMENSION first = jpeg_.output_scanline;
            const JDIMENSION count = cmyk ? 1 : std::min<JDIMENSION>(ROWS_AT_ONCE, jpeg_.output_height - first);
            for (JDIMENSION i = 0; i < count; ++i)
                rows[i] = cmyk ? scratch_.data() : pixels + (height_ - 1 - (first + i)) * stride;
            const JDIMENSION read = jpeg_read_scanlines(&jpeg_, rows, count);
            if (read == 0)
                return fail("libjpeg stopped at row %u", first);
            for (JDIMENSION i = 0; i < read; ++i) {
                unsigned char* out = pixels + (height_ - 1 - (first + i)) * stride;
                if (cmyk)
                    store_cmyk_row(out, channels);
                else if (channels == 2)
                    add_opaque_alpha(out);
            }
        }
        // What follows the last row (further markers, trailing data) is never read.
        return true;
    }

private:
    // libjpeg keeps the frame header's size from the moment it reads it (at most 65535 a side).
    void note_size() {
        width_ = static_cast<int>(jpeg_.image_width);
        height_ = static_cast<int>(jpeg_.image_height);
    }

    struct ErrorManager {
        jpeg_error_mgr base;
        std::jmp_buf jump;
        JpegReader* reader;
    };

    [[noreturn]] static void on_error(j_common_ptr common) {
        stop(common);
    }

    static void on_message(j_common_ptr common, int level) {
        if (level < 0 && is_corrupt_data(common->err->msg_code))
            stop(common);
        // Other warnings (an unknown JFIF revision, an odd Adobe transform code) and trace
        // messages leave the pixels whole.
    }

    static bool is_corrupt_data(int code) {
        switch (code) {
        case JWRN_JPEG_EOF:
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_ARITH_BAD_CODE:
        case JWRN_MUST_RESYNC:
        case JWRN_EXTRANEOUS_DATA:
        case JWRN_BOGUS_PROGRESSION:
            return true;
        default:
            return false;
        }
    }

    static void on_progress(j_common_ptr common) {
        auto* errors = reinterpret_cast<ErrorManager*>(common->err);
        JpegReader* reader = errors->reader;
        if (reader->jpeg_.input_scan_number > reader->most_scans_) {
            reader->refuse_scans();
            std::longjmp(errors->jump, 1);
        }
    }

    static JpegReader* reader_of(j_common_ptr common) {
        return reinterpret_cast<ErrorManager*>(common->err)->reader;
    }

    // libjpeg's source reads from the file's own buffer.
    static boolean fill_input_buffer(j_decompress_ptr jpeg) {
        JpegReader* reader = reader_of(reinterpret_cast<j_common_ptr>(jpeg));
        size_t size;
        jpeg->src->next_input_byte = reader->file_.take_buffered(size);
        jpeg->src->bytes_in_buffer = size;
        if (size > 0)
            return TRUE;
        if (reader->file_.stop() != InputFile::ENDED) {
            reader->reads_stopped();
            std::longjmp(reader->errors_.jump, 1);
        }
        // As libjpeg's own sources do at the end of a file: the warning refuses the file (see
        // is_corrupt_data), and the end of image marker it would otherwise go on with is never read.
        WARNMS(jpeg, JWRN_JPEG_EOF);
        static const JOCTET END_OF_IMAGE[] = {0xff, JPEG_EOI};
        jpeg->src->next_input_byte = END_OF_IMAGE;
        jpeg->src->bytes_in_buffer = sizeof END_OF_IMAGE;
        return TRUE;
    }

    // Skipped data (markers not used here) is never read: the next read starts past it.
    static void skip_input_data(j_decompress_ptr jpeg, long count) {
        if (count <= 0)
            return;
        jpeg_source_mgr* source = jpeg->src;
        if (static_cast<unsigned long>(count) <= source->bytes_in_buffer) {
            source->next_input_byte += count;
            source->bytes_in_buffer -= static_cast<size_t>(count);
            return;
        }
        InputFile& file = reader_of(reinterpret_cast<j_common_ptr>(jpeg))->file_;
        file.seek(file.position() + (static_cast<unsigned long>(count) - source->bytes_in_buffer));
        source->bytes_in_buffer = 0;
    }

    [[noreturn]] static void stop(j_common_ptr common) {
        auto* errors = reinterpret_cast<ErrorManager*>(common->err);
        char message[JMSG_LENGTH_MAX];
        errors->base.format_message(common, message);
        errors->reader->fail("%s", message);
        std::longjmp(errors->jump, 1);
    }

    // Whether the scans of a multi-scan file, counted from where libjpeg stands after its header (the
    // first scan's data), stay within the bound; false, with the error noted, when they do not or reads
    // stop. The markers are found as libjpeg's marker reader finds them: segments are passed over by
    // their lengths, stuffed bytes (0xff 0x00), restart markers and fill bytes within data, and the
    // count ends at the end of image marker, where libjpeg stops. A file that ends first libjpeg
    // refuses itself. libjpeg's source then reads on from where it stood.
    //
    // A stated length of 0 or 1 holds no data. libjpeg takes an APPn, COM or DNL segment of such a
    // length as empty and reads on from just after its length, and so does the count. In the segments
    // whose contents it reads (DHT, DQT, DAC, DRI, SOS) libjpeg refuses such a length, and a further
    // SOFn or an unknown marker it refuses whatever its length: counting on past them refuses no file
    // that libjpeg reads, and a file of too many scans is refused here whatever segments it holds.
    bool scans_within_bound() {
        const unsigned long long start = file_.position() - source_.bytes_in_buffer;
        file_.seek(start);
        long long scans = 1;
        for (;;) {
            const int marker = next_marker();
            if (marker == JPEG_EOI)
                break;
            if (marker == SOI || marker == TEM)
                continue;  // no segment; libjpeg refuses a second SOI
            if (marker == SOS && ++scans > most_scans_)
                return refuse_scans();
            const unsigned char* stored = marker < 0 ? nullptr : file_.take(2);
            if (stored == nullptr) {
                if (file_.stop() != InputFile::ENDED)
                    return reads_stopped();
                break;
            }
            const unsigned length = stored[0] << 8 | stored[1];
            if (length > 2)
                file_.seek(file_.position() + (length - 2));
        }
        file_.seek(start);
        source_.next_input_byte = nullptr;
        source_.bytes_in_buffer = 0;
        return true;
    }

    // Notes that the file holds more scans than its bound; returns false.
    bool refuse_scans() {
        return fail("more than %lld scans, the most read for an image of %d x %d pixels", most_scans_, width_,
                    height_);
    }

    // The code of the next marker from the file's position, -1 when reads stop first.
    int next_marker() {
        for (;;) {
            size_t size;
            const unsigned char* data = file_.take_buffered(size);
            if (size == 0)
                return -1;
            const auto* mark = static_cast<const unsigned char*>(std::memchr(data, 0xff, size));
            if (mark == nullptr)
                continue;
            file_.seek(file_.position() - static_cast<size_t>(data + size - (mark + 1)));
            int code;
            do {
                const unsigned char* byte = file_.take(1);
                if (byte == nullptr)
                    return -1;
                code = *byte;
            } while (code == 0xff);
            if (code != 0 && (code < JPEG_RST0 || code > JPEG_RST0 + 7))
                return code;
        }
    }

    // What the coefficients of a multi-scan (progressive) file take, all of which libjpeg keeps until
    // the last scan is in: from the header, so that nothing beyond it is ever allocated.
    long coefficient_bytes() {
        if (!jpeg_has_multiple_scans(&jpeg_))
            return 0;
        long total = 0;
        for (int i = 0; i < jpeg_.num_components; ++i) {
            const jpeg_component_info& component = jpeg_.comp_info[i];
            const long across = round_up(component.width_in_blocks, component.h_samp_factor);
            const long down = round_up(component.height_in_blocks, component.v_samp_factor);
            total += across * down * static_cast<long>(sizeof(JBLOCK));
        }
        return total;
    }

    static long round_up(long value, long multiple) { return (value + multiple - 1) / multiple * multiple; }

    // Each of red, green and blue is the light its ink and the black leave: (255 - C) (255 - K) / 255,
    // rounded. Adobe's CMYK files, most of those there are, store their inks inverted (0 is full ink).
    void store_cmyk_row(unsigned char* out, int channels) {
        unsigned char* pixel = scratch_.data();
        const bool inverted = jpeg_.saw_Adobe_marker;
        for (int x = 0; x < width_; ++x, pixel += 4) {
            const unsigned black_leaves = inverted ? pixel[3] : 255u - pixel[3];
            for (int i = 0; i < 3; ++i) {
                const unsigned ink_leaves = inverted ? pixel[i] : 255u - pixel[i];
                const unsigned product = ink_leaves * black_leaves + 128u;
                pixel[i] = static_cast<unsigned char>((product + (product >> 8)) >> 8);
            }
            pixel[3] = 255;
        }
        store_rgba_row(scratch_.data(), width_, out, channels);
    }

    // Grey and alpha from a grey row, widened in place from its end.
    void add_opaque_alpha(unsigned char* row) const {
        for (int x = width_ - 1; x >= 0; --x) {
            row[2 * x + 1] = 255;
            row[2 * x] = row[x];
        }
    }

    jpeg_decompress_struct jpeg_{};
    long long most_scans_ = MOST_SCANS;
    ErrorManager errors_{};
    jpeg_progress_mgr progress_{};
    jpeg_source_mgr source_{};
    std::vector<unsigned char> scratch_;
};

}  // namespace

ImageReader* new_jpeg_reader(InputFile& file) { return new JpegReader(file); }

}  // namespace velk_images
