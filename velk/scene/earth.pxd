# The Earth's reference ellipsoid: Python names only (EARTH_RADIUS, EARTH_ECCENTRICITY, ...), which
# Cython modules read once at import.
