# Turn a GL error into an exception that names the operation: GlError "<operation> failed:
# GL_INVALID_ENUM" (or the error's number). Every pending error is cleared first, so none outlives the
# exception. Returns 0 when GL reports no error.
cdef int check_gl(const char* operation) except -1
