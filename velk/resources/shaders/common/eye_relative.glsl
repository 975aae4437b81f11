// Where a vertex lies relative to the eye, and where it lands on screen, for every drawable that is
// placed by the stage setup's camera. Positions and world matrices arrive split into a high and a low
// float part; the eye is subtracted while the parts are still apart, so that kilometre-scale
// coordinates keep their metres once only the small difference is left in single precision.
#include "velk.opengl.stage_setup.stage_setup_uniform_block"

uniform mat4 u_world_hi;
uniform mat4 u_world_lo;

// A mesh-local position (high and low part) placed by u_world_hi / u_world_lo, relative to the eye.
vec3 eye_relative_model(vec3 local_high, vec3 local_low)
{
    mat3 linear_high = mat3(u_world_hi);
    vec3 high = linear_high * local_high + (u_world_hi[3].xyz - stage_setup.eye_high);
    vec3 low = linear_high * local_low + mat3(u_world_lo) * local_high + (u_world_lo[3].xyz - stage_setup.eye_low);
    return high + low;
}

// A world position (high and low part) relative to the eye.
vec3 eye_relative_world(vec3 world_high, vec3 world_low)
{
    return (world_high - stage_setup.eye_high) + (world_low - stage_setup.eye_low);
}

// A direction in the world rotated into eye space (no translation).
vec3 eye_space_direction(vec3 world_direction)
{
    return mat3(stage_setup.view) * world_direction;
}

// Clip-space position of an eye-relative point. Its depth is linear; the fragment stage writes the
// logarithmic one (fragment_log_depth).
vec4 project_eye_relative(vec3 eye_relative)
{
    return stage_setup.proj * (stage_setup.view * vec4(eye_relative, 1.0));
}
