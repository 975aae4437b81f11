# Which colour channels a draw writes: glColorMask(red, green, blue, alpha). Fields are written
# through their properties (see raster_epoch.pxd).
cdef class ChannelGate:
    cdef bint _red
    cdef bint _green
    cdef bint _blue
    cdef bint _alpha
