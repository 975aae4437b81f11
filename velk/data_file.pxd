cdef int open_regular_file(str path, long long max_bytes) except -1
cpdef bytes read_regular_file(str path, long long max_bytes=*)
