// Logarithmic depth: the clip-space z of a vertex from its w, so that one depth buffer resolves both
// a metre near the eye and the geostationary ring. `fcoef` is 2 / log2(far + 1) (the camera's
// logz_fcoef). Depth is interpolated linearly across a primitive, which is close enough for the
// small facets of the globe meshes.
vec4 with_log_depth(vec4 clip, float fcoef)
{
    clip.z = (log2(max(1e-6, 1.0 + clip.w)) * fcoef - 1.0) * clip.w;
    return clip;
}
