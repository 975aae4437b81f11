#version 330 compatibility
// Sweep volumes.
#include "surface_vertex.glsl"
