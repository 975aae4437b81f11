from velk.opengl.gl cimport GLuint, GLint, GLenum, GLsizei
from velk.opengl.buffers.mesh_store cimport MeshStore
from velk.opengl.buffers.index_buffer cimport IntIndexBuffer

# One vertex attribute read from a store's GL buffer; the stride is the store's get_stride_size(),
# asked once when the attribute is made.
cdef class VertexAttribute:
    cdef readonly MeshStore buffer
    cdef readonly GLuint location
    cdef readonly GLint components
    cdef readonly GLenum gl_type
    cdef readonly bint normalized
    cdef readonly Py_ssize_t byte_offset
    cdef readonly GLsizei stride

cdef class VertexDescription:
    cdef list _attributes
    cpdef void add_attribute(self, VertexAttribute attribute) except *

# One GL vertex array object, wired at construction from the description's attributes and the index
# buffer (or None: draws without indices). It refers to the stores' and the index buffer's GL names
# and holds references to them, so later uploads of either are what it draws.
# A draw context binds it, draws `len(index_buffer)` indices (GL_UNSIGNED_INT) when `has_index_buffer`,
# otherwise arrays, and unbind() leaves vertex array 0 bound.
cdef class VertexArray:
    cdef readonly GLuint gl_id
    # The serial of the GL context it was made in (gl_owner.pxd), which its stores and index buffer
    # were made in too.
    cdef unsigned int gl_context
    cdef readonly VertexDescription description
    cdef readonly IntIndexBuffer index_buffer
    cdef readonly bint has_index_buffer
    # The most vertices from 0 that the attribute buffers were last found to hold (see reaches).
    cdef long long known_vertices
    cpdef void bind(self) except *
    cpdef void unbind(self) except *
    # Whether a draw of vertices up to `end` (exclusive) stays inside every attribute's buffer.
    cdef bint reaches(self, long long end) except -1
