#version 330 compatibility
// The shell seen from space.
#include "shell_vertex.glsl"
