"""The process-wide count of changes to raster configurations (see raster_epoch.pxd)."""

cdef unsigned long long _changes = 0


cdef unsigned long long* raster_epoch():
    return &_changes


cdef void advance_raster_epoch():
    global _changes
    _changes += 1
