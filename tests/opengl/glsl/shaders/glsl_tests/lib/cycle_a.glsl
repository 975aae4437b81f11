// cycle a
#include "cycle_b.glsl"
float from_a() { return 1.0; }
