#version 330 compatibility
// The overlay card's rectangle: u_position is (x, y, width, height) in fractions of the target,
// (0, 0) its lower left corner and (1, 1) its upper right.
#include "common/card_quad.glsl"

uniform vec4 u_position;

void main()
{
    vec2 lower = u_position.xy * 2.0 - 1.0;
    emit_card(lower, lower + u_position.zw * 2.0);
}
