#version 330 compatibility
// Each sprite point becomes its quad: corners relative to the anchor, turned by the record's rotation
// about the anchor, in normalised device units. The depth is the logarithmic depth of the anchor's
// clip w (the record's sort key), pulled towards the eye by u_depth_pull: the quad hands that w on and the fragment stage
// writes the depth from it, as every drawable's fragments do; an anchor behind the eye draws nothing.

layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

uniform float u_logz_near;
// The fraction of the anchor's distance by which the quad is drawn nearer the eye (0: at the anchor).
uniform float u_depth_pull;

in SpriteRecord
{
    vec4 corners;
    vec4 tex_corners;
    vec2 anchor;
    float rotation;
    vec4 color;
    vec4 outline_color;
    vec4 glow_color;
    float depth;
    float layer;
    float id;
} sprite[];

out SpriteFragment
{
    vec2 uv;
    flat vec4 color;
    flat vec4 outline_color;
    flat vec4 glow_color;
    flat float layer;
    flat float id;
    flat float w;
} fragment;

void emit(vec2 corner, vec2 uv, mat2 turn, float w)
{
    fragment.uv = uv;
    fragment.color = sprite[0].color;
    fragment.outline_color = sprite[0].outline_color;
    fragment.glow_color = sprite[0].glow_color;
    fragment.layer = sprite[0].layer;
    fragment.id = sprite[0].id;
    fragment.w = w;
    gl_Position = vec4(sprite[0].anchor + turn * corner, 0.0, 1.0);
    EmitVertex();
}

void main()
{
    float w = sprite[0].depth;
    if (!(w > 0.0))
        return;
    // A flat quad over a curved surface: drawn nearer than its anchor, so the surface bulging towards
    // the eye within the quad's extent does not cut it. Nothing is placed nearer than the near distance.
    w = max(w * (1.0 - u_depth_pull), u_logz_near);
    float c = cos(sprite[0].rotation), s = sin(sprite[0].rotation);
    mat2 turn = mat2(c, s, -s, c);
    vec4 p = sprite[0].corners;
    vec4 t = sprite[0].tex_corners;
    emit(p.xy, t.xy, turn, w);
    emit(p.zy, t.zy, turn, w);
    emit(p.xw, t.xw, turn, w);
    emit(p.zw, t.zw, turn, w);
    EndPrimitive();
}
