#include "image_reader.h"
namespace velk_images {
namespace {
class Stub final : public ImageReader {
public:
    using ImageReader::ImageReader;
    bool read_header() override { return fail("not yet read"); }
    bool decode(unsigned char*, int) override { return fail("not yet read"); }
};
}  // namespace
ImageReader* new_tga_reader(FILE* file) { return new Stub(file); }
bool looks_like_tga(const unsigned char*, size_t) { return false; }
}  // namespace velk_images
