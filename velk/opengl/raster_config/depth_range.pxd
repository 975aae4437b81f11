# Mapping of normalised depth to window depth: glDepthRange(near, far). Defaults 0.0 and 1.0.
# Fields are written through their properties (see raster_epoch.pxd).
cdef class DepthRange:
    cdef double _near
    cdef double _far
