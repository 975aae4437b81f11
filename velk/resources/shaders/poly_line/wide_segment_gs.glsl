// The geometry stage of both line batches: a segment of a line strip with adjacency (inputs 1 to 2, with
// inputs 0 and 3 its neighbours) becomes a quad of the points' widths in pixels on screen. Where a
// neighbouring segment is drawn too, the quad's end is mitred against it; past a turn of 120 degrees
// the miter would spike, so the outer corners stay square and the segment fills the outer wedge of its
// start with a bevel triangle (see join()). The inputs carry plain clip positions; a segment crossing the
// near side is cut there, and the corners keep the linear clip z of their end, which only clips: the
// fragment stage writes the logarithmic depth (wide_segment_fs.glsl).
//
// The including shader defines the three functions declared below and calls draw_wide_segment() from
// main().
#include "velk.opengl.stage_setup.stage_setup_uniform_block"

layout(lines_adjacency) in;
layout(triangle_strip, max_vertices = 9) out;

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

// One corner at `along` of the way from input 1 to input 2, at the clip w and z of that end. Outputs
// are undefined after each EmitVertex(), so every corner sets all of them.
void emit_corner(vec2 screen, vec4 end, float across, float half_w, float along)
{
    set_point(along);
    vec2 ndc = screen / viewport_size() * 2.0 - 1.0;
    // An end cut at the near side lies on the near plane; rounding must not clip it away.
    gl_Position = vec4(ndc * end.w, max(end.z, -end.w), end.w);
    g_across = across;
    g_half_width = half_w;
    g_along = along;
    EmitVertex();
}

// Direction and distance on screen from `from` to the neighbour `neighbour`, when the segment between
// them is drawn and lies in front of the near side; false otherwise.
bool neighbour_direction(int from, int neighbour, vec2 from_screen, out vec2 direction, out float distance)
{
    direction = vec2(0.0);
    distance = 0.0;
    bool drawn = neighbour < from ? segment_drawn(neighbour, from) : segment_drawn(from, neighbour);
    if (!drawn || gl_in[neighbour].gl_Position.w < near_w())
        return false;
    vec2 d = to_screen(gl_in[neighbour].gl_Position) - from_screen;
    distance = length(d);
    if (distance < MIN_SCREEN_LENGTH)
        return false;
    direction = d / distance;
    return true;
}

// Where this segment's left and right edges end at a joint with a neighbouring segment, as offsets from
// the joint. `normal` and `own_length` are this segment's, `other_normal` and `other_length` the
// neighbour's; `turn` is positive when the line turns left there. Up to 120 degrees both edges end on
// the miter. Past that the outer edge ends square (the caller fills the outer wedge, true is returned)
// and the inner edge ends where the two inner edges cross, if that lies within the first half of both
// segments, so that neither draws its edge across the other; square otherwise. `apex` is where the
// inner edge ends on the joint's own side: the crossing, or the joint itself.
bool join(vec2 normal, vec2 other_normal, float half_w, float own_length, float other_length, float turn,
          out vec2 left, out vec2 right, out vec2 apex)
{
    left = normal * half_w;
    right = -left;
    apex = vec2(0.0);
    vec2 miter = normal + other_normal;
    float length_m = length(miter);
    if (length_m < 1e-3)
        return true;
    miter /= length_m;
    float c = dot(miter, normal);
    // Where the left edges cross; the right edges cross opposite it.
    vec2 crossing = miter * (half_w / c);
    if (c >= MITER_MIN_COS) {
        left = crossing;
        right = -crossing;
        return false;
    }
    float reach = half_w * sqrt(1.0 - c * c) / c;
    if (reach <= 0.5 * min(own_length, other_length)) {
        apex = turn > 0.0 ? crossing : -crossing;
        if (turn > 0.0)
            left = apex;
        else
            right = apex;
    }
    return true;
}

float cross_2d(vec2 a, vec2 b)
{
    return a.x * b.y - a.y * b.x;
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

    vec2 left_a = normal * half_a;
    vec2 right_a = -left_a;
    vec2 left_b = normal * half_b;
    vec2 right_b = -left_b;
    vec2 direction;
    float distance;
    bool bevel_a = false;
    vec2 apex_a, apex_at_end;
    vec2 incoming = d;
    if (t1 == 0.0 && neighbour_direction(1, 0, sa, direction, distance)) {
        incoming = -direction;
        bevel_a = join(normal, left_of(incoming), half_a, length_d, distance, cross_2d(incoming, d),
                       left_a, right_a, apex_a);
    }
    // The wedge outside a sharp turn at the end is the next segment's to fill, from its start: only where
    // this segment's edges end there counts, not where its inner edge ends on the joint.
    if (t2 == 1.0 && neighbour_direction(2, 3, sb, direction, distance))
        join(normal, left_of(direction), half_b, length_d, distance, cross_2d(d, direction), left_b, right_b,
             apex_at_end);

    emit_corner(sa + right_a, a, -half_a, half_a, t1);
    emit_corner(sa + left_a, a, half_a, half_a, t1);
    emit_corner(sb + right_b, b, -half_b, half_b, t2);
    emit_corner(sb + left_b, b, half_b, half_b, t2);
    EndPrimitive();

    if (bevel_a) {
        // The rest of the joint, as a fan around it: from where both inner edges end over the previous
        // segment's square end to the outer wedge and back over our own square end. The fan's corners
        // carry the distances to the centre lines, so the outline follows the edges here too.
        float side = cross_2d(incoming, d) > 0.0 ? -1.0 : 1.0;
        float apex_across = apex_a == vec2(0.0) ? 0.0 : -side * half_a;
        emit_corner(sa + apex_a, a, apex_across, half_a, t1);
        emit_corner(sa + side * left_of(incoming) * half_a, a, side * half_a, half_a, t1);
        emit_corner(sa, a, 0.0, half_a, t1);
        emit_corner(sa + side * normal * half_a, a, side * half_a, half_a, t1);
        emit_corner(sa + apex_a, a, apex_across, half_a, t1);
        EndPrimitive();
    }
}
