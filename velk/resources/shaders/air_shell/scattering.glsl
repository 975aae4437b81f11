// Single scattering of sunlight in the air shell, integrated along the view ray in the fragment stage.
//
// The air is an exponential atmosphere between the ground (air_shell.inner_radius) and the top of the
// shell (air_shell.outer_radius), its density falling by e every scale_depth of the shell's
// thickness. Light reaching the eye from a point of the ray was scattered there towards the eye
// (Rayleigh, weighted by 1 / wavelength^4, and Mie, with the phase asymmetry g) and dimmed on its way
// in from the sun and on its way out to the eye. The optical depth towards the sun comes from the
// fitted closed form `outward_depth`; the optical depth towards the eye is summed along the ray as
// the samples go, so every exponent stays negative and no sample can overflow.
//
// Lengths are kilometres relative to the Earth's centre, the origin of world coordinates. The ground
// and the shell are ellipsoids of the Earth's eccentricity; stretching z by their axis ratio turns
// both into spheres, where the model works, without changing heights by more than a third of a percent.
#include "velk.scene.renderable.air_shell.air_shell_uniform_block"
#include "velk.scene.earth.earth_ellipsoid"

const int VIEW_SAMPLES = 12;
const float EXPOSURE = 1.6;

vec3 to_sphere_space(vec3 v)
{
    return vec3(v.xy, v.z * EARTH_POLAR_STRETCH);
}

// Optical depth, in units of the shell's thickness and at unit density, along a ray that leaves a
// point of the air at angle acos(cos_angle) from the local vertical up to the top of the shell. The
// polynomial fits this shell's 1.025 radius ratio and scale depth 0.25; the exponent is capped where
// the ray grazes or dives into the ground, whose light counts as blocked anyway.
float outward_depth(float cos_angle)
{
    float x = 1.0 - cos_angle;
    return air_shell.scale_depth * exp(min(-0.00287 + x * (0.459 + x * (3.83 + x * (-6.80 + x * 5.25))), 30.0));
}

// Where the ray origin + t * direction (unit direction) crosses the sphere of `radius`: (near, far)
// distances, or a far distance below the near one when it misses. The squared miss distance is taken
// from the closest point itself, not from a difference of squares of globe-sized numbers, so that
// rays grazing the limb keep their precision.
vec2 sphere_crossings(vec3 origin, vec3 direction, float radius)
{
    float along = dot(origin, direction);
    vec3 closest = origin - along * direction;
    float miss_sqr = dot(closest, closest);
    float half_chord_sqr = (radius - sqrt(miss_sqr)) * (radius + sqrt(miss_sqr));
    if (half_chord_sqr < 0.0)
        return vec2(1.0, -1.0);
    float half_chord = sqrt(half_chord_sqr);
    return vec2(-along - half_chord, -along + half_chord);
}

// The share of sunlight that reaches `point` past the ground: 1 where the way to the sun clears the
// ground, 0 where it dives into it, with a soft band of a quarter scale height around the grazing
// ray so that the terminator is a dusk and not a cut (the reddening comes from `outward_depth`).
float sunlit(vec3 point, vec3 sun)
{
    float along = dot(point, sun);
    if (along >= 0.0)
        return 1.0;
    vec3 closest = point - along * sun;
    float band = 0.25 * air_shell.scale_depth / air_shell.scale;
    return smoothstep(air_shell.inner_radius - band, air_shell.inner_radius + band, length(closest));
}

// Density of the air at distance `height` from the centre, 1 at the ground.
float density_at(float height)
{
    return exp(air_shell.scale_over_scale_depth * min(air_shell.inner_radius - height, 0.0));
}

// The sky's colour along the view ray from `eye` (world, km) in `world_direction` (any length), from
// where the ray enters the shell or from the eye itself. RGB is the scattered light after exposure
// divided by the alpha, so that blending with SRC_ALPHA / ONE_MINUS_SRC_ALPHA adds the light over
// what lies behind and dims that by the light's own strength.
vec4 scattered_light(vec3 eye, vec3 world_direction, bool from_shell_entry)
{
    vec3 origin = to_sphere_space(eye);
    vec3 ray = to_sphere_space(world_direction);
    float ray_length = length(ray);
    vec3 sun = to_sphere_space(air_shell.sun_dir);
    float sun_length = length(sun);
    if (ray_length <= 0.0 || sun_length <= 0.0)
        return vec4(0.0);
    sun /= sun_length;
    ray /= ray_length;

    vec2 shell = sphere_crossings(origin, ray, air_shell.outer_radius);
    float far = shell.y;
    // Only the part of the ray above the ground is lit and seen.
    vec2 ground = sphere_crossings(origin, ray, air_shell.inner_radius);
    if (ground.x <= ground.y && ground.x > 0.0)
        far = min(far, ground.x);
    float near = from_shell_entry ? max(shell.x, 0.0) : 0.0;
    if (!(shell.x <= shell.y) || far <= near)
        return vec4(0.0);

    float step_length = (far - near) / float(VIEW_SAMPLES);
    float scaled_step = step_length * air_shell.scale;
    vec3 extinction = air_shell.inv_wavelength * air_shell.kr_4pi + vec3(air_shell.km_4pi);
    vec3 gathered = vec3(0.0);
    float depth_to_eye = 0.0;
    for (int i = 0; i < VIEW_SAMPLES; ++i)
    {
        vec3 point = origin + ray * (near + (float(i) + 0.5) * step_length);
        float height = max(length(point), 1e-3);
        float density = density_at(height) * scaled_step;
        depth_to_eye += 0.5 * density;
        float sunlight = sunlit(point, sun);
        if (sunlight > 0.0)
        {
            float depth_to_sun = density_at(height) * outward_depth(dot(sun, point) / height);
            gathered += sunlight * density * exp(-(depth_to_sun + depth_to_eye) * extinction);
        }
        depth_to_eye += 0.5 * density;
    }

    // Angle between the light's path and the way back to the eye; g < 0 puts the Mie peak on the sun.
    float cos_theta = dot(sun, -ray);
    float cos_sqr = cos_theta * cos_theta;
    float rayleigh_phase = 0.75 * (1.0 + cos_sqr);
    float mie_phase = 1.5 * ((1.0 - air_shell.g_sqr) / (2.0 + air_shell.g_sqr)) * (1.0 + cos_sqr)
                      / pow(max(1.0 + air_shell.g_sqr - 2.0 * air_shell.g * cos_theta, 1e-4), 1.5);
    vec3 light = gathered * (air_shell.inv_wavelength * air_shell.kr_esun * rayleigh_phase
                             + vec3(air_shell.km_esun * mie_phase));

    vec3 shown = vec3(1.0) - exp(-EXPOSURE * light);
    float coverage = max(max(shown.r, shown.g), shown.b);
    return vec4(shown / max(coverage, 1e-6), coverage);
}
