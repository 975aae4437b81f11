"""GL failures as Python exceptions.

GL reports a failed call only through an error flag that stays set until someone asks. Operations that
can fail for reasons their arguments cannot show (memory, formats the driver refuses, state another
caller left) ask once after the call and raise `GlError` naming themselves, with the flags cleared, so
that no later call is blamed for them.
"""
from velk.opengl.gl cimport GLenum, glGetError, glGetString
from velk.opengl.glconst cimport *


cdef extern from "GL/glew.h" nogil:
    # One of the entry points GLEW fills in when the host initialises it for a context.
    void* __glewGenBuffers


class GlError(RuntimeError):
    """A GL operation failed; the message names the operation and the GL error."""


ERROR_NAMES = {
    GL_INVALID_ENUM: "GL_INVALID_ENUM",
    GL_INVALID_VALUE: "GL_INVALID_VALUE",
    GL_INVALID_OPERATION: "GL_INVALID_OPERATION",
    GL_STACK_OVERFLOW: "GL_STACK_OVERFLOW",
    GL_STACK_UNDERFLOW: "GL_STACK_UNDERFLOW",
    GL_OUT_OF_MEMORY: "GL_OUT_OF_MEMORY",
    GL_INVALID_FRAMEBUFFER_OPERATION: "GL_INVALID_FRAMEBUFFER_OPERATION",
}

# Flags GL may hold at once; a context without a current one answers GL_NO_ERROR at once.
cdef int MOST_FLAGS = 8


cdef int check_gl(str operation) except -1:
    cdef GLenum error = glGetError()
    if error == GL_NO_ERROR:
        return 0
    names = []
    cdef int count = 0
    while error != GL_NO_ERROR and count < MOST_FLAGS:
        names.append(ERROR_NAMES.get(error, "0x%x" % error))
        error = glGetError()
        count += 1
    raise GlError("%s failed: %s" % (operation, ", ".join(names)))


cdef int require_context(str operation) except -1:
    if __glewGenBuffers == NULL or glGetString(GL_VERSION) == NULL:
        raise GlError("%s needs a current GL context, with GLEW initialised for it; none is current"
                      % operation)
    return 0
