# Snapshot of the mouse that the host hands to the window routing; fields in this order, read directly
# by the pane arranger.
cdef class PointerStatus:
    cdef readonly bint left_pressed
    cdef readonly bint middle_pressed
    cdef readonly bint right_pressed
    cdef readonly int x
    cdef readonly int y
    cdef readonly int dx
    cdef readonly int dy
    cdef readonly float wheel
