#version 330
#include "glsl_tests.includes_a_file"
void main() {
}
