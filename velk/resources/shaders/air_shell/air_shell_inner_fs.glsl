#version 330 compatibility
// The shell seen from within: the light scattered between the eye and where the view ray leaves the
// shell or meets the ground.
#define EYE_OUTSIDE_SHELL false
#include "shell_fragment.glsl"
