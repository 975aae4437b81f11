# Text data files (typeface descriptors, shader sources, atlas descriptions) of more bytes than this are
# refused before they are read.
cdef long long MAX_TEXT_FILE_BYTES

cdef int open_regular_file(str path, long long max_bytes) except -1
cpdef bytes read_regular_file(str path, long long max_bytes=*)
