cdef int open_regular_file(str path, long long max_bytes) except -1
cpdef bytes read_regular_file(str path, long long max_bytes=*)
# UTF-8 text of a file's bytes; the error names the file, the line and the byte.
cpdef str utf8_text(bytes data, str path)
# (line, problem) of bytes that are not UTF-8, for a caller that names the file its own way.
cdef tuple not_utf8(bytes data, error)
