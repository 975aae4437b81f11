from velk.opengl.gl cimport GLenum, GLuint

# A number never handed out before in this process, unlike GL names: what texture units remember as
# bound, for textures and sampler objects alike, and what uniform-block binding points remember of
# parameter stores.
cdef unsigned long long new_serial()


cdef class TextureParameter2D:
    cdef readonly GLenum min_filter
    cdef readonly GLenum mag_filter
    cdef readonly GLenum wrap_s
    cdef readonly GLenum wrap_t
    cdef bint uses_mipmaps(self)
    cdef void apply(self, GLenum target)


cdef class Texture:
    cdef readonly GLuint gl_id
    cdef readonly GLenum target
    # Never reused within the process, unlike GL names: what texture units remember as bound.
    cdef unsigned long long serial
    # The serial of the GL context it was made in (gl_owner.pxd).
    cdef unsigned int gl_context
    cdef readonly int width
    cdef readonly int height
    cdef readonly GLenum internal_format
    cdef readonly GLenum format
    cdef readonly GLenum component_type
    cdef readonly TextureParameter2D parameters
    # Bind it on the active unit and return what was bound there; RuntimeError in another GL context.
    cdef GLuint bind_for_update(self) except? 0
    cdef void restore_binding(self, GLuint previous)
    cdef void finish_levels(self)
    # Raise TypeError for a plain Texture, which has no GL target.
    cdef int require_target(self, str operation) except -1
    cpdef void generate_mipmaps(self) except *


cdef class Texture2D(Texture):
    cdef void allocate(self, const void* pixels) except *
    cpdef void resize(self, int width, int height) except *


cdef class TextureArray2D(Texture):
    cdef readonly int layers
    cpdef void load_layer_from_file(self, int layer, str path) except *
