#version 330 compatibility
// The shell seen from within.
#include "shell_vertex.glsl"
