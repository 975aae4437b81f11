"""Which colour channels a draw writes."""


cdef class ChannelGate:
    """The colour write mask: one flag per channel."""

    def __cinit__(self, bint red, bint green, bint blue, bint alpha):
        self.red = red
        self.green = green
        self.blue = blue
        self.alpha = alpha
