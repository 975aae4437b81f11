/*
 * Draws a frame of satellites in four passes on the caller's target and state. Bodies are drawn
 * one by one with split world matrices. All orbits are packed into one adjacency strip. Each
 * trail's ring is written at its cursor and drawn from there. Every label's glyphs are projected
 * to device units and sorted far to near. The traces and sprites vectors are cleared and refilled
 * each call, so their capacity carries over between frames.
 */
#include "floor_scene.h"

#include <algorithm>

namespace floor_scene {

// Splits three doubles into floats and the floats of their remainders; 16777217.0 gives hi
// 16777216 and lo 1.
static void split(const double* value, Split3& out) {
    for (int i = 0; i < 3; ++i) {
        out.hi[i] = static_cast<float>(value[i]);
        out.lo[i] = static_cast<float>(value[i] - static_cast<double>(out.hi[i]));
    }
}

// Translation times uniform scale, column-major, split into a high and a low float matrix.
static void world_matrix(const double* position, double scale, float* hi, float* lo) {
    // Column-major: the scale fills the diagonal, and the position fills elements 12 to 14.
    double m[16] = {scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, scale, 0, position[0], position[1], position[2], 1.0};
    for (int i = 0; i < 16; ++i) {
        hi[i] = static_cast<float>(m[i]);
        lo[i] = static_cast<float>(m[i] - static_cast<double>(hi[i]));
    }
}

void draw_satellites(const Body& body, const Lines& lines, const Labels& labels, const View& view,
                     Satellite* satellites, int count, std::vector<TraceVertex>& traces,
                     std::vector<SpriteVertex>& sprites) {
    float hi[16], lo[16];

    glUseProgram(body.program);
    for (int s = 0; s < count; ++s) {
        const Satellite& satellite = satellites[s];
        world_matrix(satellite.position, satellite.scale, hi, lo);
        glUniformMatrix4fv(body.world_hi, 1, GL_FALSE, hi);
        glUniformMatrix4fv(body.world_lo, 1, GL_FALSE, lo);
        glUniform1f(body.id, satellite.body_id);
        glBindVertexArray(body.vertex_array);
        glDrawElements(GL_TRIANGLES, body.index_count, GL_UNSIGNED_INT, nullptr);
        glDrawElements(GL_LINES, body.index_count, GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
    }

    // The orbits: every point, between a leading and a trailing sentinel, in one upload and one draw.
    traces.clear();
    // Zeroed vertices before the first point and after the last give the adjacency strip
    // neighbours at both ends.
    TraceVertex sentinel = {};
    traces.push_back(sentinel);
    for (int s = 0; s < count; ++s) {
        const Satellite& satellite = satellites[s];
        TraceVertex point = {};
        point.color = satellite.orbit_color;
        point.width = 1.5f;
        point.id = satellite.orbit_id;
        const int last = satellite.orbit_points - 1;
        for (int k = 0; k <= last; ++k) {
            split(satellite.orbit + 3 * k, point.position);
            point.endtype = k == 0 ? -1.0f : (k == last ? 1.0f : 0.0f);
            // Time falls from 1 at an orbit's first point to 0.15 at its last; with 5 points, k =
            // 2 gives 1 - 0.85 * 2 / 4 = 0.575.
            point.time = static_cast<float>(1.0 - 0.85 * k / last);
            traces.push_back(point);
        }
    }
    traces.push_back(sentinel);
    glBindBuffer(GL_ARRAY_BUFFER, lines.buffer);
    glBufferData(GL_ARRAY_BUFFER, traces.size() * sizeof(TraceVertex), traces.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(lines.program);
    glBindVertexArray(lines.vertex_array);
    glDrawArrays(GL_LINE_STRIP_ADJACENCY, 0, static_cast<GLsizei>(traces.size()));
    glBindVertexArray(0);

    // The trails: each takes its newest point into two slots of its ring and draws from there.
    for (int s = 0; s < count; ++s) {
        Trail& trail = satellites[s].trail;
        // The cursor steps down one slot, wrapping from 0 to the top; with 8 vertices, 0 becomes
        // 7.
        trail.cursor = trail.cursor == 0 ? trail.total_vertices - 1 : trail.cursor - 1;
        // The slot above the cursor, wrapping to 0 from the top slot, gets the newest point too;
        // with 8 vertices, cursor 7 gives 0.
        int above = trail.cursor == trail.total_vertices - 1 ? 0 : trail.cursor + 1;
        glBindBuffer(GL_ARRAY_BUFFER, trail.buffer);
        glBufferSubData(GL_ARRAY_BUFFER, trail.cursor * sizeof(TrailVertex), sizeof(TrailVertex),
                        &satellites[s].newest);
        glBufferSubData(GL_ARRAY_BUFFER, above * sizeof(TrailVertex), sizeof(TrailVertex), &satellites[s].newest);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glUseProgram(trail.program);
        glBindVertexArray(trail.vertex_array);
        // Reads total_vertices indices starting at index cursor of the element buffer, the newest
        // point.
        glDrawElements(GL_LINE_STRIP_ADJACENCY, trail.total_vertices, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<size_t>(trail.cursor) * sizeof(GLuint)));
        glBindVertexArray(0);
    }

    // The labels: glyph quads scaled to device units around each projected anchor, far to near.
    sprites.clear();
    // Pixels to device units: 2/width across, so an 800-pixel view gives sx = 0.0025.
    const double sx = 2.0 / view.width, sy = 2.0 / view.height;
    const double* m = view.view_projection;
    for (int s = 0; s < count; ++s) {
        const Satellite& satellite = satellites[s];
        const double* p = satellite.position;
        // Elements 3, 7, 11 and 15 give clip w, which divides x and y and, kept as depth, orders
        // the labels.
        double w = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
        double x = (m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12]) / w + satellite.pixel_offset[0] * sx;
        double y = (m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13]) / w + satellite.pixel_offset[1] * sy;
        float depth = static_cast<float>(w);
        for (int g = 0; g < satellite.glyph_count; ++g) {
            SpriteVertex v = satellite.glyphs[g];
            v.pos_min[0] = static_cast<float>((v.pos_min[0] + satellite.glyph_shift[0]) * sx);
            v.pos_min[1] = static_cast<float>((v.pos_min[1] + satellite.glyph_shift[1]) * sy);
            v.pos_max[0] = static_cast<float>((v.pos_max[0] + satellite.glyph_shift[0]) * sx);
            v.pos_max[1] = static_cast<float>((v.pos_max[1] + satellite.glyph_shift[1]) * sy);
            v.offset[0] = static_cast<float>(x);
            v.offset[1] = static_cast<float>(y);
            v.rotation = 0.0f;
            v.depth = depth;
            v.layer = 0.0f;
            v.id = satellite.label_id;
            sprites.push_back(v);
            // Each later glyph is 0.001 deeper, so the descending sort puts it before its label's
            // earlier glyphs.
            depth = depth + 0.001f;
        }
    }
    // Largest w first, so nearer labels are drawn over farther ones; equal depths keep their
    // insertion order.
    std::stable_sort(sprites.begin(), sprites.end(),
                     [](const SpriteVertex& a, const SpriteVertex& b) { return a.depth > b.depth; });
    glBindBuffer(GL_ARRAY_BUFFER, labels.buffer);
    glBufferData(GL_ARRAY_BUFFER, sprites.size() * sizeof(SpriteVertex), sprites.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(labels.program);
    glBindSampler(0, labels.sampler);
    glBindVertexArray(labels.vertex_array);
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(sprites.size()));
    glBindVertexArray(0);
    glBindSampler(0, 0);
}

}  // namespace floor_scene
