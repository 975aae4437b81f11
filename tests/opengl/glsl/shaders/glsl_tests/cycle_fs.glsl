#version 330
#include "lib\cycle_a.glsl"
