#version 330 compatibility
// Fill, outline and glow from a distance field, at any scale. The field is the texture's alpha:
// 0.5 on the shape's edge, rising inwards, falling to 0 outwards. Inside the edge is the fill colour;
// a band of u_outline_distance (in field units) outside the edge takes the outline colour; beyond it
// the glow colour fades out towards field 0. The edge is smoothed over one screen pixel, measured
// from the field's own rate of change, so glyphs stay crisp when magnified and do not shimmer when
// shrunk.
//
// Font pages are 2D textures that carry only the field. The interface image is a texture array whose
// pictures carry their colour too: there the fill colour is tinted by the texel's colour, and the
// record's layer picks the array layer.
#include "../common/log_depth.glsl"
#include "../common/pick_output.glsl"

uniform float u_logz_fcoef;
uniform sampler2D u_texture_sampler;
uniform sampler2DArray u_texture_array;
uniform int u_texture_layered;
uniform float u_outline_distance = 0.1;

in SpriteFragment
{
    vec2 uv;
    flat vec4 color;
    flat vec4 outline_color;
    flat vec4 glow_color;
    flat float layer;
    flat float id;
    flat float w;        // the anchor's distance in front of the eye, for the depth
} fragment;

// Colour `c` covering `coverage` of the pixel, with alpha premultiplied.
vec4 covering(vec4 c, float coverage)
{
    float a = c.a * clamp(coverage, 0.0, 1.0);
    return vec4(c.rgb * a, a);
}

void main()
{
    vec4 texel;
    vec4 fill = fragment.color;
    if (u_texture_layered != 0) {
        texel = texture(u_texture_array, vec3(fragment.uv, fragment.layer));
        fill.rgb *= texel.rgb;
    } else {
        // One mipmap level finer than the footprint: averaging a field over a wider area lowers it
        // inside strokes thinner than a few texels, which breaks small text apart.
        texel = texture(u_texture_sampler, fragment.uv, -1.0);
    }
    float field = texel.a;
    float half_pixel = max(0.5 * fwidth(field), 1e-4);
    float outline_edge = 0.5 - max(u_outline_distance, 0.0);
    float inside = smoothstep(0.5 - half_pixel, 0.5 + half_pixel, field);
    float within_outline = max(smoothstep(outline_edge - half_pixel, outline_edge + half_pixel, field), inside);
    float glow = outline_edge > 0.0 ? clamp(field / outline_edge, 0.0, 1.0) : 0.0;
    // The three zones split the pixel: fill inside the edge, outline in the band, glow beyond.
    vec4 color = covering(fill, inside)
               + covering(fragment.outline_color, within_outline - inside)
               + covering(fragment.glow_color, glow * glow * (1.0 - within_outline));
    if (color.a < 1.0 / 255.0)
        discard;
    gl_FragDepth = log_depth(fragment.w, u_logz_fcoef);
    write_fragment(vec4(color.rgb / color.a, color.a), fragment.id);
}
