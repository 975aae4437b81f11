#version 330 compatibility
// Icosahedra and graticules.
#include "surface_vertex.glsl"
