"""GL errors as exceptions that name the failed operation."""
from velk.opengl.gl cimport GLenum, glGetError
from velk.opengl.glconst cimport (GL_INVALID_ENUM, GL_INVALID_FRAMEBUFFER_OPERATION, GL_INVALID_OPERATION,
                                  GL_INVALID_VALUE, GL_NO_ERROR, GL_OUT_OF_MEMORY, GL_STACK_OVERFLOW,
                                  GL_STACK_UNDERFLOW)

# GL keeps at most one flag per kind of error; more reads than kinds means a broken driver.
cdef int MOST_PENDING = 16

ERROR_NAMES = {
    GL_INVALID_ENUM: "GL_INVALID_ENUM",
    GL_INVALID_VALUE: "GL_INVALID_VALUE",
    GL_INVALID_OPERATION: "GL_INVALID_OPERATION",
    GL_INVALID_FRAMEBUFFER_OPERATION: "GL_INVALID_FRAMEBUFFER_OPERATION",
    GL_OUT_OF_MEMORY: "GL_OUT_OF_MEMORY",
    GL_STACK_OVERFLOW: "GL_STACK_OVERFLOW",
    GL_STACK_UNDERFLOW: "GL_STACK_UNDERFLOW",
}


class GlError(RuntimeError):
    """A GL call failed; the message names the operation and GL's error."""


cdef int check_gl(const char* operation) except -1:
    cdef GLenum error = glGetError()
    cdef GLenum first = error
    cdef int reads = 0
    if error == GL_NO_ERROR:
        return 0
    while error != GL_NO_ERROR and reads < MOST_PENDING:
        error = glGetError()
        reads += 1
    raise GlError("%s failed: %s" % (operation.decode(), ERROR_NAMES.get(first, "GL error 0x%04X" % first)))
