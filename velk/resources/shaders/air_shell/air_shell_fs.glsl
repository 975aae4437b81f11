#version 330 compatibility
// The shell seen from space: the light scattered between where the view ray enters the shell and
// where it leaves it or meets the ground.
#define EYE_OUTSIDE_SHELL true
#include "shell_fragment.glsl"
