# distutils: libraries = EGL GLEW GL
"""Host services for processes without a window: an offscreen GL context and the host's camera.

A host with a window system brings its own context; tests, benchmarks and the demo use this one.
"""
from cpython.bytes cimport PyBytes_AS_STRING, PyBytes_FromStringAndSize
from libc.math cimport cos, sin, log2, sqrt, M_PI

from quallo.arguments cimport require_value
from quallo.matrix4 cimport Matrix4
from quallo.vector3 cimport Vector3
from velk.opengl.camera cimport Camera
from velk.opengl.gl_owner cimport (note_current_gl_context, refresh_current_gl_context, register_gl_context,
                                   retire_gl_context)
from velk.opengl.gl cimport (glewExperimental, glewInit, glewGetErrorString, glGetString, GLenum, GLint,
                             glBindBuffer, glBindFramebuffer, glGetIntegerv, glPixelStorei, glReadPixels)
from velk.opengl.glconst cimport (GL_TRUE, GL_RENDERER, GL_VERSION, GL_PACK_ALIGNMENT, GL_PIXEL_PACK_BUFFER,
                                  GL_PIXEL_PACK_BUFFER_BINDING, GL_READ_FRAMEBUFFER,
                                  GL_READ_FRAMEBUFFER_BINDING, GL_RGBA, GL_UNSIGNED_BYTE)

cdef extern from "EGL/egl.h" nogil:
    ctypedef void* EGLDisplay
    ctypedef void* EGLContext
    ctypedef void* EGLConfig
    ctypedef void* EGLSurface
    ctypedef int EGLint
    ctypedef unsigned int EGLBoolean
    ctypedef unsigned int EGLenum
    EGLDisplay EGL_NO_DISPLAY
    EGLContext EGL_NO_CONTEXT
    EGLSurface EGL_NO_SURFACE
    void* EGL_DEFAULT_DISPLAY
    enum:
        EGL_NONE
        EGL_SURFACE_TYPE
        EGL_PBUFFER_BIT
        EGL_WIDTH
        EGL_HEIGHT
        EGL_RED_SIZE
        EGL_GREEN_SIZE
        EGL_BLUE_SIZE
        EGL_ALPHA_SIZE
        EGL_DEPTH_SIZE
        EGL_STENCIL_SIZE
        EGL_RENDERABLE_TYPE
        EGL_OPENGL_BIT
        EGL_OPENGL_API
        EGL_CONTEXT_MAJOR_VERSION
        EGL_CONTEXT_MINOR_VERSION
        EGL_CONTEXT_OPENGL_PROFILE_MASK
        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT
        EGL_EXTENSIONS
    EGLint eglGetError()
    void* eglGetProcAddress(const char* name)
    const char* eglQueryString(EGLDisplay display, EGLint name)
    EGLBoolean eglInitialize(EGLDisplay display, EGLint* major, EGLint* minor)
    EGLBoolean eglTerminate(EGLDisplay display)
    EGLBoolean eglBindAPI(EGLenum api)
    EGLBoolean eglChooseConfig(EGLDisplay display, const EGLint* attrib_list, EGLConfig* configs,
                               EGLint config_size, EGLint* num_config)
    EGLContext eglCreateContext(EGLDisplay display, EGLConfig config, EGLContext share_context,
                                const EGLint* attrib_list)
    EGLBoolean eglDestroyContext(EGLDisplay display, EGLContext context)
    EGLBoolean eglMakeCurrent(EGLDisplay display, EGLSurface draw, EGLSurface read, EGLContext context)
    EGLContext eglGetCurrentContext()
    EGLSurface eglCreatePbufferSurface(EGLDisplay display, EGLConfig config, const EGLint* attrib_list)
    EGLBoolean eglDestroySurface(EGLDisplay display, EGLSurface surface)

cdef extern from "EGL/eglext.h" nogil:
    ctypedef EGLDisplay (*PFNEGLGETPLATFORMDISPLAYEXTPROC)(EGLenum platform, void* native_display,
                                                           const EGLint* attrib_list)
    enum:
        EGL_PLATFORM_SURFACELESS_MESA

# GLEW reports this after loading the context's entry points when there is no X display to ask for
# GLX extensions; the GL functions themselves are loaded by then.
cdef GLenum GLEW_ERROR_NO_GLX_DISPLAY = 4


class GlContextError(RuntimeError):
    """No usable offscreen GL context could be created."""


cdef class HeadlessContext:
    """HeadlessContext(width=0, height=0, major=3, minor=3)

    An offscreen OpenGL (compatibility profile, `major`.`minor` or later) context on Mesa's
    surfaceless EGL. Without a size it has no default framebuffer: everything is drawn into
    framebuffer objects. With a width and height it also has a default framebuffer of that size (an
    EGL pbuffer surface, RGBA8 with depth and stencil), standing in for an application window's:
    framebuffer 0 draws there and `read_pixels()` reads it back.

    Constructing it makes it current on the calling thread and initialises GLEW for it.
    """

    def __cinit__(self, int width=0, int height=0, *, int major=3, int minor=3):
        cdef EGLint num_configs = 0
        cdef EGLConfig config = NULL
        cdef EGLint config_attributes[17]
        cdef EGLint surface_attributes[5]
        cdef EGLint context_attributes[7]
        cdef PFNEGLGETPLATFORMDISPLAYEXTPROC get_platform_display
        self._display = NULL
        self._context = NULL
        self._surface = NULL
        if width < 0 or height < 0 or (width == 0) != (height == 0):
            raise ValueError("a default framebuffer needs a positive width and height (got %d x %d); "
                             "give neither for a surfaceless context" % (width, height))
        self.width = width
        self.height = height

        client_extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS)
        if client_extensions == NULL or b"EGL_MESA_platform_surfaceless" not in <bytes>client_extensions:
            raise GlContextError("EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)")
        get_platform_display = <PFNEGLGETPLATFORMDISPLAYEXTPROC>eglGetProcAddress("eglGetPlatformDisplayEXT")
        if get_platform_display == NULL:
            raise GlContextError("EGL lacks eglGetPlatformDisplayEXT")
        display = get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, NULL)
        if display == EGL_NO_DISPLAY or not eglInitialize(display, NULL, NULL):
            raise GlContextError("cannot initialise the surfaceless EGL display (EGL error 0x%x)" % eglGetError())
        self._display = display
        if not eglBindAPI(EGL_OPENGL_API):
            raise GlContextError("EGL cannot bind the desktop OpenGL API (EGL error 0x%x)" % eglGetError())

        if width:
            config_attributes[:] = [EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                    EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE]
        else:
            config_attributes[:5] = [EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE]
        if not eglChooseConfig(display, config_attributes, &config, 1, &num_configs) or num_configs < 1:
            raise GlContextError("no EGL configuration renders desktop OpenGL%s"
                                 % (" into an RGBA8 pbuffer with depth and stencil" if width else ""))
        context_attributes[:] = [EGL_CONTEXT_MAJOR_VERSION, major, EGL_CONTEXT_MINOR_VERSION, minor,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE]
        self._context = eglCreateContext(display, config, EGL_NO_CONTEXT, context_attributes)
        if self._context == EGL_NO_CONTEXT:
            self._context = NULL
            raise GlContextError("cannot create an OpenGL %d.%d compatibility context (EGL error 0x%x)"
                                 % (major, minor, eglGetError()))
        # EGL may hand out the handle of a context destroyed before: GL objects of that one must not
        # pass for this one's.
        register_gl_context(self._context)
        if width:
            surface_attributes[:] = [EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE]
            self._surface = eglCreatePbufferSurface(display, config, surface_attributes)
            if self._surface == EGL_NO_SURFACE:
                self._surface = NULL
                raise GlContextError("cannot create a %d x %d pbuffer surface (EGL error 0x%x)"
                                     % (width, height, eglGetError()))
        self.make_current()

        glewExperimental = GL_TRUE
        cdef GLenum status = glewInit()
        if status != 0 and status != GLEW_ERROR_NO_GLX_DISPLAY:
            raise GlContextError("GLEW cannot load the GL entry points: %s"
                                 % (<bytes>glewGetErrorString(status)).decode())
        self.renderer = (<bytes>(<const char*>glGetString(GL_RENDERER))).decode()
        self.version = (<bytes>(<const char*>glGetString(GL_VERSION))).decode()

    def __dealloc__(self):
        if self._display != NULL and self._context != NULL:
            # Another context may be current on this thread (this one may never have become
            # current): leave that one alone.
            if eglGetCurrentContext() == self._context:
                eglMakeCurrent(self._display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT)
                note_current_gl_context(NULL)
            retire_gl_context(self._context)
            eglDestroyContext(self._display, self._context)
        if self._display != NULL and self._surface != NULL:
            eglDestroySurface(self._display, self._surface)
            # The display is shared process-wide by EGL; terminating it would also end other
            # contexts on it, so it stays initialised.

    cpdef void make_current(self) except *:
        """Make this context current on the calling thread, with its default framebuffer if it has one."""
        cdef EGLSurface surface = self._surface if self._surface != NULL else EGL_NO_SURFACE
        # What velk remembers of GL state belongs to the context it was taken in: the record of the
        # current context is brought up to date first, in case the host switched behind velk's back.
        refresh_current_gl_context()
        if not eglMakeCurrent(self._display, surface, surface, self._context):
            raise GlContextError("cannot make the EGL context current (EGL error 0x%x)" % eglGetError())
        note_current_gl_context(self._context)

    cpdef void release(self) except *:
        """Leave the calling thread with no current context, if this one is current."""
        if self._context != NULL and eglGetCurrentContext() == self._context:
            eglMakeCurrent(self._display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT)
            note_current_gl_context(NULL)

    cpdef bytes read_pixels(self):
        """The default framebuffer's colour as RGBA8 bytes, rows bottom first (as write_png takes them).

        The context must be current; the framebuffer and pixel-pack bindings are left as they were.
        """
        cdef GLint previous_framebuffer = 0, previous_pack_buffer = 0, previous_alignment = 4
        if self._surface == NULL:
            raise ValueError("this context is surfaceless: it has no default framebuffer to read")
        if eglGetCurrentContext() != self._context:
            raise GlContextError("read_pixels() needs this context current (make_current() first)")
        pixels = PyBytes_FromStringAndSize(NULL, <Py_ssize_t>self.width * self.height * 4)
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous_framebuffer)
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &previous_pack_buffer)
        glGetIntegerv(GL_PACK_ALIGNMENT, &previous_alignment)
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0)
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0)
        glPixelStorei(GL_PACK_ALIGNMENT, 1)
        glReadPixels(0, 0, self.width, self.height, GL_RGBA, GL_UNSIGNED_BYTE, PyBytes_AS_STRING(pixels))
        glPixelStorei(GL_PACK_ALIGNMENT, previous_alignment)
        glBindBuffer(GL_PIXEL_PACK_BUFFER, previous_pack_buffer)
        glBindFramebuffer(GL_READ_FRAMEBUFFER, previous_framebuffer)
        return pixels


cdef double ELEVATION_LIMIT = M_PI / 2 - 1e-6


cdef class OrbitCamera(Camera):
    """A camera orbiting `target` (a Vector3, km) at `distance`, seen from `azimuth` and `elevation`
    (radians, z up), with a perspective of `fov_y` between `near_plane` and `far_plane`.

    Built like the base camera, from its viewport; set the orbit, then call update().
    """

    def __cinit__(self, *args, **kwargs):
        self._target = Vector3(0, 0, 0)
        self._distance = 20000.0
        self.azimuth = 0.0
        self.elevation = 0.0
        self._fov_y = M_PI / 4
        self._near_plane = 1.0
        self._far_plane = 1.0e6

    # The orbit is checked as it is set: update() reports no errors to a caller, so it must not be
    # able to meet an impossible orbit.
    property distance:
        """Distance from the target to the eye, in km; positive."""

        def __get__(self):
            return self._distance

        def __set__(self, double value):
            if not value > 0:
                raise ValueError("distance must be positive, not %r" % value)
            self._distance = value

    property fov_y:
        """Vertical field of view in radians, between 0 and pi."""

        def __get__(self):
            return self._fov_y

        def __set__(self, double value):
            if not 0 < value < M_PI:
                raise ValueError("fov_y must lie between 0 and pi, not %r" % value)
            self._fov_y = value

    property near_plane:
        """Distance of the near clipping plane; positive and below far_plane."""

        def __get__(self):
            return self._near_plane

        def __set__(self, double value):
            if not 0 < value < self._far_plane:
                raise ValueError("near_plane must lie between 0 and far_plane (%r), not %r" % (self._far_plane, value))
            self._near_plane = value

    property far_plane:
        """Distance of the far clipping plane; beyond near_plane."""

        def __get__(self):
            return self._far_plane

        def __set__(self, double value):
            if not value > self._near_plane:
                raise ValueError("far_plane must lie beyond near_plane (%r), not %r" % (self._near_plane, value))
            self._far_plane = value

    property target:
        """The point orbited, a Vector3."""

        def __get__(self):
            return self._target

        def __set__(self, value):
            require_value(value, Vector3)
            self._target = value

    cpdef void update(self):
        """Recompute eye, view direction, matrices, near and the log-depth coefficient."""
        cdef double elevation = min(max(self.elevation, -ELEVATION_LIMIT), ELEVATION_LIMIT)
        cdef double aspect = 1.0
        if self._viewport is not None and self._viewport.height > 0:
            aspect = self._viewport.width / self._viewport.height
        offset = Vector3(cos(elevation) * cos(self.azimuth), cos(elevation) * sin(self.azimuth),
                         sin(elevation)).multiply(self._distance)
        eye = self._target.add(offset)
        view = Matrix4.look_at(eye, self._target, Vector3(0, 0, 1))
        # The shaders subtract the eye from positions themselves, in split precision: their view
        # matrix only rotates.
        relative = Matrix4.from_list(view.to_list()[:12] + [0.0, 0.0, 0.0, 1.0])
        projection = Matrix4.perspective(self._fov_y, aspect, self._near_plane, self._far_plane)
        self.eye = eye
        self.view_dir = offset.multiply(-1.0).normalize()
        self.view = view
        self.view_relative_eye = relative
        self.projection = projection
        self.view_projection = projection.multiply(view)
        self.near = self._near_plane
        self.logz_fcoef = 2.0 / log2(self._far_plane + 1.0)

    cpdef double compute_depth(self, Vector3 position):
        """Distance from the eye to `position`: the larger, the earlier a back-to-front list draws it."""
        cdef double dx = position.x - self.eye.x
        cdef double dy = position.y - self.eye.y
        cdef double dz = position.z - self.eye.z
        return sqrt(dx * dx + dy * dy + dz * dz)
