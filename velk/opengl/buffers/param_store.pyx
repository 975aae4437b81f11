"""GL uniform buffer with a host copy of fixed size, uploaded whole."""
cimport cython
from libc.stdlib cimport free, malloc
from libc.string cimport memcpy

from quallo.vector4f cimport Vector4f
from velk.opengl.buffers.texture cimport new_serial
from velk.opengl.gl cimport glBindBuffer, glBindVertexArray, glBufferData, glDeleteBuffers, glGenBuffers
from velk.opengl.gl_errors cimport check_gl
from velk.opengl.gl_owner cimport owner_is_current, require_owner, serial_for_new_object
from velk.opengl.glconst cimport GL_DYNAMIC_DRAW, GL_UNIFORM_BUFFER
from quallo.arguments cimport refuse_none


@cython.auto_pickle(False)
cdef class ParamStore:
    """A GL buffer for GL_UNIFORM_BUFFER and its host copy of `size_in_bytes` bytes.

    Owners write the host copy and upload all of it with buffer_data(); a program's UniformBlock.bind
    chooses the binding point.
    """

    def __cinit__(self, int size_in_bytes):
        self.gl_context = serial_for_new_object(type(self).__name__ + "()")
        glGenBuffers(1, &self.gl_id)
        self.serial = new_serial()
        self.size_in_bytes = size_in_bytes
        # A negative size is an allocation no allocator can satisfy.
        if size_in_bytes < 0:
            raise MemoryError()
        # Left uninitialised: every owner writes the whole copy before its first upload.
        self.host_data = <unsigned char*>malloc(<size_t>size_in_bytes)
        if self.host_data == NULL and size_in_bytes != 0:
            raise MemoryError()

    def __dealloc__(self):
        free(self.host_data)
        self.host_data = NULL
        if self.gl_id != 0 and owner_is_current(self.gl_context):
            glDeleteBuffers(1, &self.gl_id)

    # Callers keep offset + size within the copy; this stays free of checks for the per-frame path.
    cdef void set_data(self, unsigned int offset, const void* src, int size):
        memcpy(self.host_data + offset, src, size)

    cpdef set_float4_data(self, unsigned int offset, Vector4f data):
        refuse_none(data, "data", Vector4f)
        # Reachable from Python, so the range is checked here rather than trusted.
        if <Py_ssize_t>offset + 16 > self.size_in_bytes:
            raise IndexError("16 bytes at offset %d do not fit in a store of %d bytes" % (offset, self.size_in_bytes))
        self.set_data(offset, data.data_ptr(), 16)

    cpdef bind(self):
        require_owner(self.gl_context, self)
        glBindBuffer(GL_UNIFORM_BUFFER, self.gl_id)

    cpdef unbind(self):
        glBindBuffer(GL_UNIFORM_BUFFER, 0)

    # A vertex array left bound would be no business of a uniform upload; leave none bound.
    cpdef buffer_data(self):
        require_owner(self.gl_context, self)
        glBindVertexArray(0)
        self.bind()
        glBufferData(GL_UNIFORM_BUFFER, self.size_in_bytes, self.host_data, GL_DYNAMIC_DRAW)
        self.unbind()
        check_gl("ParamStore.buffer_data (%d bytes)" % self.size_in_bytes)
