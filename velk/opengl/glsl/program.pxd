from cpython.ref cimport PyObject
from libcpp.vector cimport vector
from velk.opengl.gl cimport GLuint, GLint, GLenum, GLfloat
from velk.opengl.buffers.param_store cimport ParamStore

cdef union UniformData:
    GLfloat f[16]
    GLint i[16]
    GLuint u[16]

# One uniform of a program's default block. Assigning `value` converts it into `pending` at once and
# makes no GL call; the program uploads it on its next use() only if it differs from `uploaded`,
# what the program holds now.
cdef class Uniform:
    cdef readonly str name
    cdef readonly GLint location
    cdef readonly GLenum gl_type
    cdef readonly GLint size
    cdef int kind
    cdef int components
    # A sampler's value is a texture unit, which must exist: GL refuses others only when it is used.
    cdef bint sampler
    cdef bint dirty
    cdef UniformData pending
    cdef UniformData uploaded
    # The owning program must be current.
    cdef void upload(self)
    # As assigning `value` from `count` floats (a float, vector or matrix uniform of exactly that many
    # components), without building a Python value: the drawables' per-draw path. TypeError otherwise.
    cdef int set_floats(self, const GLfloat* values, int count) except -1

# One uniform block of a program. Its binding point is that of its name, shared by the blocks of that
# name in every program and set with glUniformBlockBinding at link. bind(param_store) only attaches
# the store; the program binds the store's buffer at `binding` on its next use() unless the point
# already holds that store.
cdef class UniformBlock:
    cdef readonly str name
    cdef readonly GLuint index
    cdef readonly GLuint binding
    cdef readonly GLint data_size
    # Where the last active member ends: a store this large feeds every member the shader reads,
    # even when the driver rounds data_size up to the block's alignment.
    cdef readonly GLint used_size
    cdef readonly ParamStore param_store
    # The serial of the GL context of its program (gl_owner.pxd): a store of another one is refused.
    cdef unsigned int gl_context
    cpdef void bind(self, ParamStore param_store) except *
    # glBindBufferBase of the attached store's buffer to `binding`, unless the point holds it already.
    cdef void bind_buffer(self)

# A linked shader program built from shader files. A draw context applies it with use() when
# another program was current, or with apply_pending() when it already is: both upload the uniform
# values and block attachments that changed since the last upload, and nothing else.
cdef class Program:
    cdef readonly GLuint gl_id
    # The serial of the GL context it was made in (gl_owner.pxd).
    cdef unsigned int gl_context
    cdef readonly str vertex_path
    cdef readonly str fragment_path
    cdef readonly str geometry_path
    cdef dict _uniforms
    cdef dict _uniform_blocks
    cdef list _inputs
    cdef object _uniforms_view
    cdef object _uniform_blocks_view
    # The uniforms and blocks in the order GL lists them, each holding a reference of its own, released
    # at deallocation: what apply_pending walks before every draw.
    cdef vector[PyObject*] _uniform_items
    cdef vector[PyObject*] _block_items
    # glUseProgram(gl_id), then apply_pending().
    cpdef void use(self) except *
    # Uploads what changed; the program must be current.
    cdef int apply_pending(self) except -1

# Forget what every uniform-block binding point holds (see Context.reset_state).
cpdef void forget_block_bindings()
