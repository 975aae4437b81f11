// The geometry stage of both line batches: a segment of a line strip with adjacency (inputs 1 to 2, with
// inputs 0 and 3 its neighbours) becomes a quad of the points' widths in pixels on screen. Where a
// neighbouring segment is drawn too, the quad's end is mitred against it; past a turn of 120 degrees
// the miter would spike, so the ends stay square and the segment fills the outer wedge of its start
// with a bevel triangle. The inputs carry plain clip positions; logarithmic depth is applied here, to
// the corners actually emitted, after a segment crossing the near side has been cut there.
//
// The including shader defines the three functions declared below and calls draw_wide_segment() from
// main().
#include "velk.opengl.stage_setup.stage_setup_uniform_block"
#include "../common/log_depth.glsl"

layout(lines_adjacency) in;
layout(triangle_strip, max_vertices = 7) out;

// Whether the segment from input a to input b (a < b) is drawn at all.
bool segment_drawn(int a, int b);
// Half the line width at input i, in pixels.
float half_width(int i);
// Sets the including shader's own outputs to their values t of the way from input 1 to input 2.
void set_point(float t);

noperspective out float g_across;      // signed distance from the centre line, in pixels
noperspective out float g_half_width;  // half the line width here, in pixels
noperspective out float g_along;       // 0 at the segment's start point, 1 at its end point

// cos of half the largest turn that is still mitred (120 degrees: a miter at most twice the half width)
const float MITER_MIN_COS = 0.5;
// Screen lengths below this (pixels) give no direction to widen along.
const float MIN_SCREEN_LENGTH = 1e-4;

float near_w()
{
    return max(stage_setup.log_z_near, 1e-6);
}

vec2 viewport_size()
{
    return vec2(stage_setup.view_width, stage_setup.view_height);
}

vec2 to_screen(vec4 clip)
{
    return (clip.xy / clip.w * 0.5 + 0.5) * viewport_size();
}

vec2 left_of(vec2 direction)
{
    return vec2(-direction.y, direction.x);
}

// One corner at `along` of the way from input 1 to input 2. Outputs are undefined after each
// EmitVertex(), so every corner sets all of them.
void emit_corner(vec2 screen, float w, float across, float half_w, float along)
{
    set_point(along);
    vec2 ndc = screen / viewport_size() * 2.0 - 1.0;
    gl_Position = with_log_depth(vec4(ndc * w, 0.0, w), stage_setup.log_z_fcoef);
    g_across = across;
    g_half_width = half_w;
    g_along = along;
    EmitVertex();
}

// Direction on screen from `from` to the neighbour `neighbour`, when the segment between them is drawn
// and lies in front of the near side; false otherwise.
bool neighbour_direction(int from, int neighbour, vec2 from_screen, out vec2 direction)
{
    direction = vec2(0.0);
    bool drawn = neighbour < from ? segment_drawn(neighbour, from) : segment_drawn(from, neighbour);
    if (!drawn || gl_in[neighbour].gl_Position.w < near_w())
        return false;
    vec2 d = to_screen(gl_in[neighbour].gl_Position) - from_screen;
    float length_d = length(d);
    if (length_d < MIN_SCREEN_LENGTH)
        return false;
    direction = d / length_d;
    return true;
}

// The offset from the centre line to the left edge where this segment (normal `normal`) meets the one
// of normal `other_normal`: along the miter when the turn allows, else square (`bevel` set).
vec2 joint_offset(vec2 normal, vec2 other_normal, float half_w, out bool bevel)
{
    vec2 miter = normal + other_normal;
    float length_m = length(miter);
    if (length_m > 1e-3) {
        miter /= length_m;
        float c = dot(miter, normal);
        if (c >= MITER_MIN_COS) {
            bevel = false;
            return miter * (half_w / c);
        }
    }
    bevel = true;
    return normal * half_w;
}

void draw_wide_segment()
{
    if (!segment_drawn(1, 2))
        return;
    vec4 c1 = gl_in[1].gl_Position;
    vec4 c2 = gl_in[2].gl_Position;
    float near = near_w();
    if (c1.w < near && c2.w < near)
        return;
    // The part in front of the near side, as fractions of the way from input 1 to input 2.
    float t1 = c1.w < near ? (near - c1.w) / (c2.w - c1.w) : 0.0;
    float t2 = c2.w < near ? (near - c1.w) / (c2.w - c1.w) : 1.0;
    vec4 a = mix(c1, c2, t1);
    vec4 b = mix(c1, c2, t2);
    vec2 sa = to_screen(a);
    vec2 sb = to_screen(b);
    vec2 d = sb - sa;
    float length_d = length(d);
    if (length_d < MIN_SCREEN_LENGTH)
        return;
    d /= length_d;
    vec2 normal = left_of(d);
    float half_a = mix(half_width(1), half_width(2), t1);
    float half_b = mix(half_width(1), half_width(2), t2);

    vec2 offset_a = normal * half_a;
    vec2 offset_b = normal * half_b;
    vec2 direction;
    bool bevel_a = false;
    bool bevel_b;
    vec2 previous_normal = normal;
    if (t1 == 0.0 && neighbour_direction(1, 0, sa, direction)) {
        previous_normal = left_of(-direction);
        offset_a = joint_offset(normal, previous_normal, half_a, bevel_a);
    }
    if (t2 == 1.0 && neighbour_direction(2, 3, sb, direction))
        offset_b = joint_offset(normal, left_of(direction), half_b, bevel_b);

    emit_corner(sa - offset_a, a.w, -half_a, half_a, t1);
    emit_corner(sa + offset_a, a.w, half_a, half_a, t1);
    emit_corner(sb - offset_b, b.w, -half_b, half_b, t2);
    emit_corner(sb + offset_b, b.w, half_b, half_b, t2);
    EndPrimitive();

    if (bevel_a) {
        // The wedge on the outer side of the turn, between the previous segment's square end and ours.
        vec2 incoming = -left_of(previous_normal);
        float side = incoming.x * d.y - incoming.y * d.x > 0.0 ? -1.0 : 1.0;
        emit_corner(sa, a.w, 0.0, half_a, t1);
        emit_corner(sa + side * previous_normal * half_a, a.w, side * half_a, half_a, t1);
        emit_corner(sa + side * normal * half_a, a.w, side * half_a, half_a, t1);
        EndPrimitive();
    }
}
