#version 330
#include "lib/nowhere.glsl"
void main() {
}
