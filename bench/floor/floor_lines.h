// Plain C++ line batches: what an ideal renderer does to draw the same records with the same programs
// as velk's timed trace set and ring line. The floor the line batches' per-frame cost is measured
// against. Each keeps its records in one reused array in the exact GPU layout, uploads them the same
// way (the whole batch with glBufferData; a ring point twice with glBufferSubData) and draws one line
// strip with adjacency. Raster state, the program and its uniforms are set once per run.
#pragma once
#include <GL/glew.h>

#include <vector>

namespace floor_lines {

struct Float4 {
    float x, y, z, w;
};

// 72 bytes: position high and low part, colour, outline colour, end type, time, width, pick id.
struct TracePoint {
    float high[3], low[3];
    Float4 color, outline;
    float endtype, time, width, id;
};

// 60 bytes: position high and low part, colour, outline colour, pick id.
struct RingPoint {
    float high[3], low[3];
    Float4 color, outline;
    float id;
};

// The program the batch draws with, where its scene block comes from, and its one float uniform
// (u_time_offset, u_outline_distance) with the value to set.
struct Program {
    GLuint program;
    GLuint block_binding;
    GLuint block_buffer;
    GLint float_location;
    float float_value;
};

// One frame's polylines: `count` points (x, y, z doubles in a row) as polylines of `per_line` points,
// packed between a begin and an end sentinel, uploaded and (with `draw`) drawn.
class TraceBatch {
public:
    TraceBatch();
    ~TraceBatch();
    void begin_frames(const Program& program) const;
    void frame(const double* xyz, int count, int per_line, const Float4& color, const Float4& outline,
               float time, float width, float id, bool draw);

private:
    std::vector<TracePoint> records_;
    GLuint vertex_array_ = 0, buffer_ = 0;
};

// A trail of `segments` segments in a ring of segments + 3 points.
class Ring {
public:
    explicit Ring(int segments);
    ~Ring();
    // The program, raster state, scene block, width and an identity placement (u_world_hi, u_world_lo).
    void begin_frames(const Program& program, GLint world_high, GLint world_low) const;
    void add(const double* xyz, const Float4& color, const Float4& outline, float id);
    void draw() const;

private:
    int total_, cursor_, first_;
    bool initialised_ = false;
    std::vector<RingPoint> records_;
    GLuint vertex_array_ = 0, buffer_ = 0, indices_ = 0;
};

}  // namespace floor_lines
