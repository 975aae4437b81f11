#version 330 compatibility
#include "common/card_texture.glsl"
