from velk.opengl.gl cimport GLuint

# Raise GlError naming `operation` when GL holds an error flag; every pending flag is cleared.
cdef int check_gl(str operation) except -1
# Raise GlError naming `operation` when no GL context is current in this thread (or GLEW was never
# initialised for one): GL calls would then do nothing, or crash through a null entry point.
cdef int require_context(str operation) except -1
