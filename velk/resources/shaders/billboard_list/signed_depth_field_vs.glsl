#version 330 compatibility
// One sprite record per point, handed to the geometry stage unchanged: it builds the quad.

layout(location = 0) in vec2 a_pos_min;
layout(location = 1) in vec2 a_pos_max;
layout(location = 2) in vec2 a_offset;
layout(location = 3) in float a_rotation;
layout(location = 4) in vec2 a_tex_min;
layout(location = 5) in vec2 a_tex_max;
layout(location = 6) in vec4 a_color;
layout(location = 7) in vec4 a_outline_color;
layout(location = 8) in vec4 a_glow_color;
layout(location = 9) in float a_depth;
layout(location = 10) in float a_scale;      // of the record; the quad's corners are already scaled
layout(location = 11) in float a_layer;
layout(location = 12) in float a_id;

out SpriteRecord
{
    vec4 corners;           // pos_min.xy, pos_max.xy, relative to the anchor
    vec4 tex_corners;       // tex_min.xy, tex_max.xy
    vec2 anchor;
    float rotation;
    vec4 color;
    vec4 outline_color;
    vec4 glow_color;
    float depth;
    float layer;
    float id;
} sprite;

void main()
{
    sprite.corners = vec4(a_pos_min, a_pos_max);
    sprite.tex_corners = vec4(a_tex_min, a_tex_max);
    sprite.anchor = a_offset;
    sprite.rotation = a_rotation;
    sprite.color = a_color;
    sprite.outline_color = a_outline_color;
    sprite.glow_color = a_glow_color;
    sprite.depth = a_depth;
    sprite.layer = a_layer;
    sprite.id = a_id;
    gl_Position = vec4(a_offset, 0.0, 1.0);
}
