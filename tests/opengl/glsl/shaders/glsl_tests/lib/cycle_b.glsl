// cycle b
#include "cycle_a.glsl"
#include "../lib/cycle_b.glsl"
