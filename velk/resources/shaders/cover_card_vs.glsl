#version 330 compatibility
#include "common/card_point.glsl"
