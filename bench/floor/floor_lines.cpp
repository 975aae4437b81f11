/*
 * Builds and draws the two line batches through one shared pipeline setup. Positions are split
 * into a float high part and its float residue, both fed to the vertex stage. TraceBatch rebuilds
 * its whole record array each frame between two sentinels and re-uploads it. Ring keeps a fixed
 * buffer of segments + 3 points, overwrites two slots per new point and draws a moving window of a
 * doubled index list. begin_frames must run first, since it binds the program the draws use.
 */
#include "floor_lines.h"

#include <algorithm>
#include <cstddef>

namespace floor_lines {
namespace {

void split(const double* xyz, float* high, float* low) {
    for (int i = 0; i < 3; ++i) {
        high[i] = static_cast<float>(xyz[i]);
        // The low part is what float rounding lost: 6378137.2 gives a high part of 6378137.0 and a
        // low part of about 0.2.
        low[i] = static_cast<float>(xyz[i] - static_cast<double>(high[i]));
    }
}

void attribute(GLuint location, GLint components, GLsizei stride, std::size_t offset) {
    glEnableVertexAttribArray(location);
    // The offset is read against the GL_ARRAY_BUFFER bound at this call, which the bound vertex
    // array records for this location.
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
}

void use(const Program& program, GLenum source_alpha, GLenum destination_alpha) {
    glUseProgram(program.program);
    glBindBufferBase(GL_UNIFORM_BUFFER, program.block_binding, program.block_buffer);
    glUniform1f(program.float_location, program.float_value);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, source_alpha, destination_alpha);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_CLAMP);
    // Depth writes stay on; depth clamping keeps fragments beyond the near and far planes instead
    // of clipping them.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
}

TracePoint sentinel(float endtype) {
    TracePoint point{};
    point.endtype = endtype;
    point.time = 2.0f;
    return point;
}

}  // namespace

TraceBatch::TraceBatch() {
    glGenVertexArrays(1, &vertex_array_);
    glGenBuffers(1, &buffer_);
    glBindVertexArray(vertex_array_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    const GLsizei stride = sizeof(TracePoint);
    attribute(0, 3, stride, offsetof(TracePoint, high));
    attribute(1, 3, stride, offsetof(TracePoint, low));
    attribute(2, 4, stride, offsetof(TracePoint, color));
    attribute(3, 4, stride, offsetof(TracePoint, outline));
    attribute(4, 1, stride, offsetof(TracePoint, endtype));
    attribute(5, 1, stride, offsetof(TracePoint, time));
    attribute(6, 1, stride, offsetof(TracePoint, width));
    attribute(7, 1, stride, offsetof(TracePoint, id));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

TraceBatch::~TraceBatch() {
    glDeleteVertexArrays(1, &vertex_array_);
    glDeleteBuffers(1, &buffer_);
}

void TraceBatch::begin_frames(const Program& program) const {
    use(program, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void TraceBatch::frame(const double* xyz, int count, int per_line, const Float4& color, const Float4& outline,
                       float time, float width, float id, bool draw) {
    records_.clear();
    // An adjacency strip uses its first and last vertex only as neighbours, so the two sentinels
    // supply them for the first and last real points.
    records_.push_back(sentinel(-1.0f));
    for (int i = 0; i < count; ++i) {
        TracePoint point;
        split(xyz + 3 * i, point.high, point.low);
        point.color = color;
        point.outline = outline;
        const int in_line = i % per_line;
        // With per_line 4, points 0 to 3 get -1, 0, 0, 1 and point 4 starts the next polyline with
        // -1; a per_line of 1 marks every point -1.
        point.endtype = in_line == 0 ? -1.0f : (in_line == per_line - 1 ? 1.0f : 0.0f);
        point.time = time;
        point.width = width;
        point.id = id;
        records_.push_back(point);
    }
    records_.push_back(sentinel(1.0f));
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, records_.size() * sizeof(TracePoint), records_.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (!draw)
        return;
    glBindVertexArray(vertex_array_);
    // count + 2 vertices give count - 1 segments, including those across polyline joins, which
    // only endtype tells apart.
    glDrawArrays(GL_LINE_STRIP_ADJACENCY, 0, static_cast<GLsizei>(records_.size()));
    glBindVertexArray(0);
}

Ring::Ring(int segments) : total_(segments + 3), cursor_(segments + 2), first_(segments + 2),
                           records_(static_cast<std::size_t>(segments + 3)) {
    glGenVertexArrays(1, &vertex_array_);
    glGenBuffers(1, &buffer_);
    glGenBuffers(1, &indices_);
    std::vector<GLuint> list;
    for (int i = 0; i < total_; ++i)
        list.push_back(i);
    // Indices 0 to total - 1 then 0 to total - 2 let any start from 0 to total - 1 read total
    // indices in a row: segments 2 gives total 5, list 0 1 2 3 4 0 1 2 3, and a start of 3 reads 3
    // 4 0 1 2.
    for (int i = 0; i < total_ - 1; ++i)
        list.push_back(i);
    glBindVertexArray(vertex_array_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // Allocates the buffer's storage so later glBufferSubData calls have room.
    glBufferData(GL_ARRAY_BUFFER, records_.size() * sizeof(RingPoint), records_.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, list.size() * sizeof(GLuint), list.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(RingPoint);
    attribute(0, 3, stride, offsetof(RingPoint, high));
    attribute(1, 3, stride, offsetof(RingPoint, low));
    attribute(2, 4, stride, offsetof(RingPoint, color));
    attribute(3, 4, stride, offsetof(RingPoint, outline));
    attribute(4, 1, stride, offsetof(RingPoint, id));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

Ring::~Ring() {
    glDeleteVertexArrays(1, &vertex_array_);
    glDeleteBuffers(1, &buffer_);
    glDeleteBuffers(1, &indices_);
}

void Ring::begin_frames(const Program& program, GLint world_high, GLint world_low) const {
    use(program, GL_ONE, GL_ZERO);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // An identity high part and a zero low part leave the points where they are given.
    const float zero[16] = {};
    glUniformMatrix4fv(world_high, 1, GL_FALSE, identity);
    glUniformMatrix4fv(world_low, 1, GL_FALSE, zero);
}

void Ring::add(const double* xyz, const Float4& color, const Float4& outline, float id) {
    RingPoint point;
    split(xyz, point.high, point.low);
    point.color = color;
    point.outline = outline;
    point.id = id;
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // The first point's position goes into every slot, so unfilled slots collapse onto it; their
    // other fields keep the vector's zeros.
    if (!initialised_) {
        for (RingPoint& record : records_) {
            std::copy(point.high, point.high + 3, record.high);
            std::copy(point.low, point.low + 3, record.low);
        }
        glBufferData(GL_ARRAY_BUFFER, records_.size() * sizeof(RingPoint), records_.data(), GL_STATIC_DRAW);
        initialised_ = true;
    }
    first_ = cursor_;
    records_[cursor_] = point;
    const int above = cursor_ == total_ - 1 ? 0 : cursor_ + 1;
    // The point fills its slot and the one above, which held the previous point's second copy; the
    // window from first_ thus reads the newest point twice, first as the leading neighbour, then
    // the older points in order.
    glBufferSubData(GL_ARRAY_BUFFER, cursor_ * sizeof(RingPoint), sizeof(RingPoint), &point);
    glBufferSubData(GL_ARRAY_BUFFER, above * sizeof(RingPoint), sizeof(RingPoint), &point);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The cursor moves down one slot per add, wrapping from 0 to total_ - 1.
    cursor_ = cursor_ == 0 ? total_ - 1 : cursor_ - 1;
}

void Ring::draw() const {
    glBindVertexArray(vertex_array_);
    glDrawElements(GL_LINE_STRIP_ADJACENCY, total_, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(first_ * sizeof(GLuint)));
    glBindVertexArray(0);
}

}  // namespace floor_lines
