"""The Earth's reference ellipsoid (WGS 84) around the world origin, z polar, in kilometres: the one
statement of it for the drawables, their shaders, the tools and hosts.

Importing the module registers the GLSL include "velk.scene.earth.earth_ellipsoid", which declares the
same values as float constants; a module that builds a program including it imports this one first.
"""
from libc.math cimport sqrt

from velk.opengl.glsl.glsl_reference_include import GlslReferenceInclude

# Equatorial radius and first eccentricity.
EARTH_RADIUS = 6378.137
EARTH_ECCENTRICITY = 0.081819190842622
# The polar radius, and the equatorial radius over it: stretching z by that ratio makes the ellipsoid
# a sphere.
EARTH_POLAR_RADIUS = EARTH_RADIUS * sqrt(1.0 - EARTH_ECCENTRICITY * EARTH_ECCENTRICITY)
EARTH_POLAR_STRETCH = 1.0 / sqrt(1.0 - EARTH_ECCENTRICITY * EARTH_ECCENTRICITY)

# The same values for GLSL, each written as the double's repr, which the compiler rounds to a float.
earth_ellipsoid = "\n".join(["// The Earth's reference ellipsoid (WGS 84) around the world origin, z polar, in kilometres."]
                            + ["const float %s = %r;" % (name, value) for name, value in [
                                ("EARTH_RADIUS", EARTH_RADIUS),
                                ("EARTH_ECCENTRICITY", EARTH_ECCENTRICITY),
                                ("EARTH_POLAR_RADIUS", EARTH_POLAR_RADIUS),
                                ("EARTH_POLAR_STRETCH", EARTH_POLAR_STRETCH)]]) + "\n"

GlslReferenceInclude.add_include_text("{0}.{1}".format(__name__, "earth_ellipsoid"), earth_ellipsoid)
