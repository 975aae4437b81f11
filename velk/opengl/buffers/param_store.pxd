from velk.opengl.gl cimport GLuint
from quallo.vector4f cimport Vector4f

# A GL buffer for GL_UNIFORM_BUFFER with a host copy of fixed size. Owners write the host copy with
# set_data and upload all of it with buffer_data; UniformBlock.bind attaches `gl_id` to a binding point.
cdef class ParamStore:
    cdef GLuint gl_id
    # Never reused within the process, unlike GL names: what uniform-block binding points remember.
    cdef unsigned long long serial
    # The serial of the GL context the buffer was made in (gl_owner.pxd).
    cdef unsigned int gl_context
    cdef int size_in_bytes
    cdef unsigned char* host_data
    # Copies `size` bytes into the host copy at `offset`; no GL call, no range check.
    cdef void set_data(self, unsigned int offset, const void* src, int size)
    cpdef set_float4_data(self, unsigned int offset, Vector4f data)
    cpdef bind(self)
    cpdef unbind(self)
    cpdef buffer_data(self)
