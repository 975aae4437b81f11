// Logarithmic depth, so that one depth buffer resolves both a metre near the eye and the
// geostationary ring: a point w in front of the eye (its clip w) lies at window depth
// log2(1 + w) / log2(far + 1). `fcoef` is 2 / log2(far + 1) (the camera's logz_fcoef).
//
// The depth is the fragment's, not the vertex's. The vertex and geometry stages keep the projection's
// own, linear clip z: the rasteriser clips a primitive at the near plane and interpolates across it
// in that z, which a per-vertex logarithm would bend, so that a large facet reaching behind the eye
// would be cut in the wrong place or lost. The fragment stage then writes gl_FragDepth from its own w.

// Window depth of a point `w` in front of the eye, 0 at the eye and 1 at the far plane.
float log_depth(float w, float fcoef)
{
    return clamp(0.5 * fcoef * log2(max(1e-6, 1.0 + w)), 0.0, 1.0);
}

// The window depth of a fragment of a perspective primitive, for gl_FragDepth: its w is the
// reciprocal of gl_FragCoord.w, which the rasteriser interpolates exactly across the primitive.
// Pass gl_FragCoord (a fragment-stage variable, so it cannot be named in this shared text).
float fragment_log_depth(vec4 frag_coord, float fcoef)
{
    return log_depth(1.0 / frag_coord.w, fcoef);
}
