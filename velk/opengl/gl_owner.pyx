# distutils: libraries = EGL GLEW GL
"""The current GL context as a small serial, and the switch hooks that forget state of the previous one
(see gl_owner.pxd)."""
from libcpp.vector cimport vector

from velk.opengl.gl cimport glGetString
from velk.opengl.gl_errors cimport require_context
from velk.opengl.glconst cimport GL_VERSION

cdef extern from "EGL/egl.h" nogil:
    ctypedef void* EGLContext
    EGLContext eglGetCurrentContext()

# Declared here rather than through GL/glx.h, which would bring Xlib's headers along for one call.
cdef extern from *:
    """
    extern "C" void* glXGetCurrentContext(void);
    """
    void* glXGetCurrentContext() nogil

cdef struct NamedContext:
    void* handle
    unsigned int serial

cdef CurrentGlContext _current
_current.serial = NO_NAMED_GL_CONTEXT
_current.switches = 0
# The contexts seen so far, by native handle; a handful at most.
cdef vector[NamedContext] _named
cdef unsigned int _last_serial = NO_NAMED_GL_CONTEXT
cdef vector[GlSwitchHook] _switch_hooks


cdef CurrentGlContext* current_gl_context() nogil:
    return &_current


cdef void switch_to(unsigned int serial) nogil:
    cdef size_t index
    if serial == _current.serial:
        return
    _current.serial = serial
    _current.switches += 1
    for index in range(_switch_hooks.size()):
        _switch_hooks[index]()


cdef unsigned int serial_of(void* handle) nogil:
    cdef size_t index
    if handle == NULL:
        return NO_NAMED_GL_CONTEXT
    for index in range(_named.size()):
        if _named[index].handle == handle:
            return _named[index].serial
    register_gl_context(handle)
    return _last_serial


cdef void* current_handle() nogil:
    cdef void* handle = eglGetCurrentContext()
    if handle == NULL:
        handle = glXGetCurrentContext()
    return handle


cdef unsigned int refresh_current_gl_context() nogil:
    switch_to(serial_of(current_handle()))
    return _current.serial


cdef void note_current_gl_context(void* handle) nogil:
    switch_to(serial_of(handle))


cdef void register_gl_context(void* handle) nogil:
    global _last_serial
    cdef NamedContext named
    retire_gl_context(handle)
    _last_serial += 1
    named.handle = handle
    named.serial = _last_serial
    _named.push_back(named)


cdef void retire_gl_context(void* handle) nogil:
    cdef size_t index
    for index in range(_named.size()):
        if _named[index].handle == handle:
            _named.erase(_named.begin() + index)
            return


cdef void add_gl_switch_hook(GlSwitchHook hook):
    _switch_hooks.push_back(hook)


cdef unsigned int serial_for_new_object(str operation) except? 0:
    require_context(operation)
    return refresh_current_gl_context()


cdef bint owner_is_current(unsigned int owner) nogil:
    if refresh_current_gl_context() != owner:
        return False
    # A context velk cannot name: GL itself says whether there is one.
    return owner != NO_NAMED_GL_CONTEXT or glGetString(GL_VERSION) != NULL


cdef int refuse_foreign(unsigned int owner, object holder) except -1:
    # The record may be behind a switch the host made itself: ask before refusing.
    if refresh_current_gl_context() == owner:
        return 0
    name = type(holder).__name__
    if current_handle() == NULL and glGetString(GL_VERSION) == NULL:
        raise RuntimeError("%s cannot be used: no GL context is current (make the context it was made in "
                           "current first)" % name)
    raise RuntimeError("%s belongs to another GL context than the current one: make the context it was made "
                       "in current first (its GL names mean nothing here)" % name)
