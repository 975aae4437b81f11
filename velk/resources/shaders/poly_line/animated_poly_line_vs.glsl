#version 330 compatibility
// One point of a time-animated polyline, placed in the world by its own double-single position.
#include "../common/eye_relative.glsl"

layout(location = 0) in vec3 position_high;
layout(location = 1) in vec3 position_low;
layout(location = 2) in vec4 color;
layout(location = 3) in vec4 outline;
layout(location = 4) in float endtype;
layout(location = 5) in float time;
layout(location = 6) in float width;
layout(location = 7) in float id;

out vec4 v_color;
out vec4 v_outline;
out float v_endtype;
out float v_time;
out float v_width;
out float v_id;
out float v_finite;

void main()
{
    vec3 position = position_high + position_low;
    v_finite = any(isnan(position)) || any(isinf(position)) ? 0.0 : 1.0;
    v_color = color;
    v_outline = outline;
    v_endtype = endtype;
    v_time = time;
    v_width = width;
    v_id = id;
    // Plain clip coordinates: the geometry stage widens in screen space and adds logarithmic depth.
    vec3 eye_relative = eye_relative_world(position_high, position_low);
    gl_Position = stage_setup.proj * (stage_setup.view * vec4(eye_relative, 1.0));
}
