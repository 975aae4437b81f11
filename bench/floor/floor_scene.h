// Plain C++ frame of the scene's satellites: the GL calls velk's drawables make for each satellite
// (its body, its orbit's points, its trail's newest point and trail, its label's glyphs), made with
// velk's own programs, vertex arrays and buffers and the same records. No Python objects, no virtual
// calls, no allocation once the record vectors have grown. The floor the scene's per-satellite cost is
// measured against.
#pragma once
#include <GL/glew.h>
#include <vector>

namespace floor_scene {

struct Float4 { float x, y, z, w; };
struct Split3 { float hi[3]; float lo[3]; };

struct TraceVertex {     // AnimatedLineVertex, 72 bytes
    Split3 position;
    Float4 color, outline;
    float endtype, time, width, id;
};

struct TrailVertex {     // CyclicLineVertex, 60 bytes
    Split3 position;
    Float4 color, outline;
    float id;
};

struct SpriteVertex {    // SpriteVertex, 108 bytes
    float pos_min[2], pos_max[2], offset[2];
    float rotation;
    float tex_min[2], tex_max[2];
    Float4 color, outline, glow;
    float depth, scale, layer, id;
};

struct Body { GLuint program; GLint world_hi, world_lo, id; GLuint vertex_array; GLsizei index_count; };
struct Lines { GLuint program, vertex_array, buffer; };
struct Labels { GLuint program, vertex_array, buffer, sampler; };

struct Trail {
    GLuint program, vertex_array, buffer;
    int total_vertices;
    int cursor;          // where the next point goes; moves down one slot per point
};

struct Satellite {
    double position[3];
    double scale;
    float body_id;
    const double* orbit;         // orbit_points x 3 doubles
    int orbit_points;
    Float4 orbit_color;
    float orbit_id;
    Trail trail;
    TrailVertex newest;          // the trail's next point
    const SpriteVertex* glyphs;  // the label laid out in pixels, as a glyph line holds it
    int glyph_count;
    double glyph_shift[2];       // moves the glyph quads to centre the label on its anchor
    double pixel_offset[2];
    float label_id;
};

struct View {
    double view_projection[16];  // column-major
    double width, height;        // viewport, pixels
};

// One frame of every satellite, in velk's order: bodies, orbits, trails, labels. The caller has bound
// the target and set up the raster state; the StageSetupBlock is bound.
void draw_satellites(const Body& body, const Lines& lines, const Labels& labels, const View& view,
                     Satellite* satellites, int count, std::vector<TraceVertex>& traces,
                     std::vector<SpriteVertex>& sprites);

}  // namespace floor_scene
