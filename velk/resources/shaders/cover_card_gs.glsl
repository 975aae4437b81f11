#version 330 compatibility
// The cover card covers the whole target.
#include "common/card_quad.glsl"

void main()
{
    emit_card(vec2(-1.0), vec2(1.0));
}
