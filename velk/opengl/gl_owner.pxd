# Which GL context is current, as velk last saw it, and which context made each of velk's GL objects.
#
# A GL name means something only in the context that made it: bound, drawn or deleted while another
# context is current it reaches whatever that context holds under the same number, or nothing, and the
# driver may crash. So every object that owns GL names keeps the serial of the context it was made in,
# and each use compares it with the serial of the current context, a small integer kept here: a check
# that asks GL nothing.
#
# The record is brought up to date where that costs nothing per draw: by the host's
# HeadlessContext.make_current() and release(), by Context.begin_scene() and reset_state() (one
# eglGetCurrentContext, and glXGetCurrentContext when EGL knows of none), and whenever a GL object is
# made or dropped. When the serial changes, what velk remembers of GL state belonged to the other
# context: the modules that remember some forget it through their switch hooks, and draw contexts and
# texture units compare `switches` with the count they last saw.

from cpython.ref cimport PyObject

# Serials of contexts that EGL or GLX can name start at 1. 0 stands for a context velk cannot name,
# or none at all: objects made in such a context keep 0 and can only be told from each other's by
# the host.
cdef enum:
    NO_NAMED_GL_CONTEXT = 0

cdef struct CurrentGlContext:
    unsigned int serial
    # Advanced whenever `serial` changes.
    unsigned long long switches

ctypedef void (*GlSwitchHook)() nogil

# The record; no query.
cdef CurrentGlContext* current_gl_context() nogil
# Ask EGL (then GLX) which context is current and note it; the serial it has now.
cdef unsigned int refresh_current_gl_context() nogil
# What a host that makes contexts current itself tells the record: the native handle of the context now
# current (an EGLContext or GLXContext), NULL for none.
cdef void note_current_gl_context(void* handle) nogil
# A context just made: a serial of its own, also when its handle is one of a context destroyed before.
cdef void register_gl_context(void* handle) nogil
# A context about to be destroyed: its handle names nothing any more.
cdef void retire_gl_context(void* handle) nogil
# Called whenever another context becomes current, to forget state remembered of the previous one.
cdef void add_gl_switch_hook(GlSwitchHook hook)

# The serial a new GL object keeps: the current context's, which must exist (GlError naming
# `operation` otherwise).
cdef unsigned int serial_for_new_object(str operation) except? 0
# Whether an object made under `owner` may delete its GL names now: its context is current, asked of
# EGL or GLX rather than taken from the record, since an object can be dropped at any moment. Names left
# undeleted belong to their own context, whose destruction frees them.
cdef bint owner_is_current(unsigned int owner) nogil
# RuntimeError naming `holder`'s class: it belongs to another GL context than the current one. The
# current context is asked first, in case the host made another one current without telling velk:
# when that is the owner after all, the record is brought up to date and nothing is raised.
cdef int refuse_foreign(unsigned int owner, object holder) except -1


# What every use of a GL object checks first: `owner` is the serial the object keeps.
cdef inline int require_owner(unsigned int owner, object holder) except -1:
    return require_owner_in(current_gl_context(), owner, <PyObject*>holder)


# The same for the draw path, which keeps the record's address (current_gl_context() never changes it)
# and passes the holder borrowed: it is only looked at to be named.
cdef inline int require_owner_in(const CurrentGlContext* current, unsigned int owner, PyObject* holder) except -1:
    if owner != current.serial:
        return refuse_foreign(owner, <object>holder)
    return 0
