# Which colour channels a draw writes: glColorMask(red, green, blue, alpha).
cdef class ChannelGate:
    cdef public bint red
    cdef public bint green
    cdef public bint blue
    cdef public bint alpha
