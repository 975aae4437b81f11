"""Sampler objects, and the texture units of a context with a record of what each one holds.

`TextureUnits` binds only what differs from its record. The record keeps per-object serials, which
are never reused, rather than GL names, which are: a deleted texture or sampler can never match it
again, so an object that inherits a recycled name is always bound. (GL itself unbinds a deleted
object; the record's stale serial then only costs one bind.) The record is of the units of one GL
context: it is forgotten when another becomes current, and textures and samplers of another context
are refused.
"""
from velk.opengl.buffers.texture cimport Texture, new_serial
from velk.opengl.gl cimport *
from velk.opengl.gl_errors cimport check_gl, require_context
from velk.opengl.gl_owner cimport current_gl_context, owner_is_current, require_owner, serial_for_new_object
from velk.opengl.glconst cimport *

cdef unsigned long long NOTHING = 0
# What the record says before the first bind: the host may have left anything there.
cdef unsigned long long UNKNOWN = <unsigned long long>-1


cdef GLint _unit_count = 0


cdef GLint texture_unit_count() nogil:
    global _unit_count
    if _unit_count == 0:
        glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &_unit_count)
    return _unit_count


cdef float supported_anisotropy(float requested) except -1:
    if requested < 1.0:
        raise ValueError("max_anisotropy must be at least 1.0, not %r" % requested)
    if not (GLEW_EXT_texture_filter_anisotropic or GLEW_ARB_texture_filter_anisotropic):
        return 1.0
    cdef GLfloat largest = 1.0
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &largest)
    return min(requested, largest)


cdef class TextureSampler:
    """A GL sampler object: filtering and wrapping that override a bound texture's own."""

    def __cinit__(self, GLenum min_filter, GLenum mag_filter, GLenum wrap_s, GLenum wrap_t,
                  float max_anisotropy=1.0):
        self.max_anisotropy = supported_anisotropy(max_anisotropy)
        self.min_filter = min_filter
        self.mag_filter = mag_filter
        self.wrap_s = wrap_s
        self.wrap_t = wrap_t
        self.gl_context = serial_for_new_object("TextureSampler()")
        glGenSamplers(1, &self.gl_id)
        self.serial = new_serial()
        glSamplerParameteri(self.gl_id, GL_TEXTURE_MIN_FILTER, min_filter)
        glSamplerParameteri(self.gl_id, GL_TEXTURE_MAG_FILTER, mag_filter)
        glSamplerParameteri(self.gl_id, GL_TEXTURE_WRAP_S, wrap_s)
        glSamplerParameteri(self.gl_id, GL_TEXTURE_WRAP_T, wrap_t)
        if self.max_anisotropy > 1.0:
            glSamplerParameterf(self.gl_id, GL_TEXTURE_MAX_ANISOTROPY, self.max_anisotropy)
        check_gl("TextureSampler(0x%x, 0x%x, 0x%x, 0x%x)" % (min_filter, mag_filter, wrap_s, wrap_t))

    def __dealloc__(self):
        if self.gl_id != 0 and owner_is_current(self.gl_context):
            glDeleteSamplers(1, &self.gl_id)


cdef class TextureUnits:
    """The texture image units of the current context."""

    def __cinit__(self):
        require_context("TextureUnits()")
        cdef GLint count = texture_unit_count()
        self.unit_count = count
        self.bound_textures.resize(2 * count)
        self.bound_samplers.resize(count)
        self.invalidate()

    cdef void activate(self, GLuint unit):
        if self.active_unit != <GLint>unit:
            glActiveTexture(GL_TEXTURE0 + unit)
            self.active_unit = unit

    cpdef void set_texture(self, GLuint unit, Texture texture) except *:
        """Bind `texture` to `unit` unless it is bound there already."""
        if texture is None:
            raise TypeError("set_texture needs a texture, not None")
        if unit >= <GLuint>self.unit_count:
            raise IndexError("texture unit %d of %d" % (unit, self.unit_count))
        texture.require_target("TextureUnits.set_texture")
        require_owner(texture.gl_context, texture)
        self.sync()
        cdef size_t slot = 2 * unit + (1 if texture.target == GL_TEXTURE_2D_ARRAY else 0)
        if self.bound_textures[slot] == texture.serial:
            return
        self.activate(unit)
        glBindTexture(texture.target, texture.gl_id)
        self.bound_textures[slot] = texture.serial

    cpdef void set_texture_sampler(self, GLuint unit, TextureSampler sampler) except *:
        """Attach `sampler` to `unit`, or detach any with None, unless that is the case already."""
        if unit >= <GLuint>self.unit_count:
            raise IndexError("texture unit %d of %d" % (unit, self.unit_count))
        cdef unsigned long long serial = NOTHING
        if sampler is not None:
            require_owner(sampler.gl_context, sampler)
            serial = sampler.serial
        self.sync()
        if self.bound_samplers[unit] == serial:
            return
        glBindSampler(unit, 0 if sampler is None else sampler.gl_id)
        self.bound_samplers[unit] = serial

    cdef void sync(self):
        if self.gl_switches != current_gl_context().switches:
            self.invalidate()

    cpdef void invalidate(self):
        """Forget the record, after code outside the context has bound textures or samplers."""
        self.gl_switches = current_gl_context().switches
        self.active_unit = -1
        cdef size_t i
        for i in range(self.bound_textures.size()):
            self.bound_textures[i] = UNKNOWN
        for i in range(self.bound_samplers.size()):
            self.bound_samplers[i] = UNKNOWN
