/*
 * Turns lines of text into sprite records and draws a whole frame of them in one call. lay_out
 * builds a line's records once, in scaled pixels around the line origin, and stores the centre of
 * their bounds. place copies every line's records each frame, moving them so that centre sits on
 * the projected anchor and giving each glyph a depth. sort_upload_draw orders the records far to
 * near, uploads them and draws one point per record.
 */
#include "floor_billboards.h"

#include <algorithm>

namespace floor_billboards {

void lay_out(const Font& font, const unsigned char* text, int length, float scale, const Colors& colors,
             Line& line) {
    line.records.resize(length);
    const double s = scale;
    // The start puts the first glyph's left edge at -padding_left, which is not scaled: xoffset 2,
    // scale 1.5 and padding 1 give x = -4 and a left edge of -1.
    double x = -font.glyphs[text[0]].xoffset * s - font.padding_left;
    // The bounds start at 0, so they always include the line origin.
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    for (int i = 0; i < length; ++i) {
        const GlyphMetrics& glyph = font.glyphs[text[i]];
        if (i > 0) {
            const GlyphMetrics& previous = font.glyphs[text[i - 1]];
            // Each pen step is the previous glyph's advance plus the kerning of the
            // previous-current pair, both scaled.
            x += (double(previous.xadvance) + font.kerning[text[i - 1]][text[i]]) * s;
        }
        const double left = x + glyph.xoffset * s, bottom = glyph.yoffset * s;
        Record& r = line.records[i];
        r.pos_min[0] = float(left);
        r.pos_min[1] = float(bottom);
        r.pos_max[0] = float(left + glyph.width * s);
        r.pos_max[1] = float(bottom + glyph.height * s);
        r.offset[0] = r.offset[1] = 0;
        r.rotation = 0;
        r.tex_min[0] = glyph.u;
        r.tex_min[1] = glyph.v;
        r.tex_max[0] = glyph.u2;
        r.tex_max[1] = glyph.v2;
        std::copy(colors.color, colors.color + 4, r.color);
        std::copy(colors.outline_color, colors.outline_color + 4, r.outline_color);
        std::copy(colors.glow_color, colors.glow_color + 4, r.glow_color);
        r.depth = 0;
        r.scale = scale;
        r.layer = 0;
        r.id = 0;
        min_x = std::min(min_x, r.pos_min[0]);
        min_y = std::min(min_y, r.pos_min[1]);
        max_x = std::max(max_x, r.pos_max[0]);
        max_y = std::max(max_y, r.pos_max[1]);
    }
    // The centre of the bounds, later subtracted from every glyph: bounds from -1 to 41 give an
    // offset_x of 20.
    line.offset_x = float(max_x + min_x) * 0.5;
    line.offset_y = float(max_y + min_y) * 0.5;
}

void place(const double view_projection[16], double width, double height, const Line* lines,
           const double* anchors, int count, std::vector<Record>& frame) {
    const double* m = view_projection;
    // Two NDC units span the viewport, so at a width of 800 a 20-pixel glyph becomes 0.05 units
    // wide.
    const double sx = 2.0 / width, sy = 2.0 / height;
    frame.clear();
    for (int i = 0; i < count; ++i) {
        const double x = anchors[3 * i], y = anchors[3 * i + 1], z = anchors[3 * i + 2];
        const double px = m[0] * x + m[4] * y + m[8] * z + m[12];
        const double py = m[1] * x + m[5] * y + m[9] * z + m[13];
        const double pw = m[3] * x + m[7] * y + m[11] * z + m[15];
        // Perspective divide of the clip-space anchor; pw also becomes the depth of the line's
        // first glyph.
        const float ox = float(px / pw), oy = float(py / pw);
        const Line& line = lines[i];
        float depth = float(pw);
        for (const Record& glyph : line.records) {
            Record r = glyph;
            r.pos_min[0] = float((glyph.pos_min[0] - line.offset_x) * sx);
            r.pos_min[1] = float((glyph.pos_min[1] - line.offset_y) * sy);
            r.pos_max[0] = float((glyph.pos_max[0] - line.offset_x) * sx);
            r.pos_max[1] = float((glyph.pos_max[1] - line.offset_y) * sy);
            r.offset[0] = ox;
            r.offset[1] = oy;
            r.rotation = 0;
            r.depth = depth;
            r.layer = 0;
            r.id = float(i + 1);
            frame.push_back(r);
            // Each following glyph of a line is 0.001 deeper, so once sorted far to near a line's
            // glyphs are drawn last to first.
            depth = float(depth + 0.001);
        }
    }
}

void sort_upload_draw(std::vector<Record>& frame, const DrawObjects& objects) {
    // Descending depth draws the farthest records first, so with depth writes off nearer labels
    // blend over farther ones.
    std::sort(frame.begin(), frame.end(), [](const Record& a, const Record& b) { return a.depth > b.depth; });
    glBindBuffer(GL_ARRAY_BUFFER, objects.buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(frame.size() * sizeof(Record)), frame.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glUseProgram(objects.program);
    // The sampler object overrides the texture's own sampling parameters on unit 0 and is unbound
    // again after the draw.
    glBindSampler(0, objects.sampler);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, objects.texture);
    glBindVertexArray(objects.vertex_array);
    glDrawArrays(GL_POINTS, 0, GLsizei(frame.size()));
    glBindVertexArray(0);
    glBindSampler(0, 0);
    glFinish();
}

}  // namespace floor_billboards
