// Plain C++ text labels: what an ideal renderer does to show lines of bitmap text at projected points,
// one draw call per frame. Lay each line out from glyph metrics and kerning, place its glyph records
// around its anchor in normalised device units, sort the frame's records far to near, upload them in
// one call and draw them as points through the same program and vertex array velk uses. The floor the
// billboard list is measured against; it produces the same records and pixels.
#pragma once
#include <GL/glew.h>

#include <vector>

namespace floor_billboards {

// The 108-byte sprite record, in the layout the billboard program reads.
struct Record {
    float pos_min[2], pos_max[2], offset[2], rotation, tex_min[2], tex_max[2];
    float color[4], outline_color[4], glow_color[4];
    float depth, scale, layer, id;
};
static_assert(sizeof(Record) == 108, "the sprite record is 108 bytes");

// Metrics of the characters 0..255 of a typeface, in texels, with y offsets already in the line frame
// (y up, top of the line at 0), and their texture coordinates.
struct GlyphMetrics {
    int xoffset, yoffset, width, height, xadvance;
    float u, v, u2, v2;
    bool present;
};

struct Font {
    GlyphMetrics glyphs[256];
    signed char kerning[256][256];
    float padding_left;
};

// A laid-out line: its records in pixels of the line frame and the centre of their bounds.
struct Line {
    std::vector<Record> records;
    double offset_x, offset_y;
};

struct Colors {
    float color[4], outline_color[4], glow_color[4];
};

// Lay out `length` characters (codes below 256, each with a glyph) at `scale`.
void lay_out(const Font& font, const unsigned char* text, int length, float scale, const Colors& colors,
             Line& line);

// Place each line centred on the projection of its anchor (x, y, z for each line) through the
// column-major `view_projection`, on a viewport of width x height pixels; line i takes the pick id
// i + 1. The frame's records are written over `frame` (its storage kept from frame to frame).
void place(const double view_projection[16], double width, double height, const Line* lines,
           const double* anchors, int count, std::vector<Record>& frame);

struct DrawObjects {
    GLuint program, vertex_array, buffer, sampler, texture;
};

// Sort far to near, upload in one call, draw as points with blending on and depth writes off, as
// the billboard list's raster configuration asks; ends with glFinish.
void sort_upload_draw(std::vector<Record>& frame, const DrawObjects& objects);

}  // namespace floor_billboards
