#version 330
#include "lib/palette.glsl"
#error (6) : error C0001: palette lookup refused
