# How many times any raster configuration or part has been changed, process-wide. Every setter of
# RasterConfig and of its parts advances it, so a context that applied a configuration when the count
# stood at n and finds it still at n knows that no field it read has changed, and skips reading them
# again. The fields are stored under leading-underscore names and written only through those setters;
# code that writes `_name` directly must call advance_raster_epoch() itself.
#
# The quallo objects that parts share rather than own (the blend colour, the clip rectangle) can
# change without a setter of ours; a context compares their values itself.
cdef unsigned long long* raster_epoch()
# What every setter calls.
cdef void advance_raster_epoch()
