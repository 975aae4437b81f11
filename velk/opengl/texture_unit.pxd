from libcpp.vector cimport vector

from velk.opengl.buffers.texture cimport Texture
from velk.opengl.gl cimport GLenum, GLint, GLuint


# The driver's number of texture image units (GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), asked of GL once in
# the process; a context must be current the first time.
cdef GLint texture_unit_count() nogil


cdef class TextureSampler:
    cdef readonly GLuint gl_id
    # Never reused within the process, unlike GL names: what texture units remember as bound.
    cdef unsigned long long serial
    # The serial of the GL context it was made in (gl_owner.pxd).
    cdef unsigned int gl_context
    cdef readonly GLenum min_filter
    cdef readonly GLenum mag_filter
    cdef readonly GLenum wrap_s
    cdef readonly GLenum wrap_t
    cdef readonly float max_anisotropy


cdef class TextureUnits:
    cdef readonly int unit_count
    cdef GLint active_unit
    # Serial of the object last bound, per unit: textures at unit * 2 + (0 for 2D, 1 for 2D arrays).
    cdef vector[unsigned long long] bound_textures
    cdef vector[unsigned long long] bound_samplers
    # The count of GL context switches (gl_owner.pxd) when the record was last true.
    cdef unsigned long long gl_switches
    # Forget the record when another GL context has become current since it was true.
    cdef void sync(self)
    cdef void activate(self, GLuint unit)
    cpdef void set_texture(self, GLuint unit, Texture texture) except *
    cpdef void set_texture_sampler(self, GLuint unit, TextureSampler sampler) except *
    cpdef void invalidate(self)
