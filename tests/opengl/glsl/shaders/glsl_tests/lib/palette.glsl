// Colours shared by the test shaders.
#include "glsl_tests.palette_constants"
vec4 palette_color() {
    return PALETTE_RED;
}
