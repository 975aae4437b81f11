"""Vertex attributes, their descriptions and the GL vertex array objects built from them."""
cimport cython

from velk.opengl.buffers.index_buffer cimport IntIndexBuffer
from velk.opengl.buffers.mesh_store cimport MeshStore
from velk.opengl.gl cimport (GLenum, GLint, GLuint, glBindBuffer, glBindVertexArray, glDeleteVertexArrays,
                             glEnableVertexAttribArray, glGenVertexArrays, glGetBufferParameteriv, glGetIntegerv,
                             glVertexAttribPointer)
from velk.opengl.gl_errors cimport check_gl
from velk.opengl.gl_owner cimport owner_is_current, require_owner, serial_for_new_object
from velk.opengl.glconst cimport *
from quallo.arguments cimport refuse_none


# The component types glVertexAttribPointer takes.
ATTRIBUTE_TYPES = frozenset([GL_BYTE, GL_UNSIGNED_BYTE, GL_SHORT, GL_UNSIGNED_SHORT, GL_INT, GL_UNSIGNED_INT,
                             GL_HALF_FLOAT, GL_FLOAT, GL_DOUBLE, GL_FIXED, GL_INT_2_10_10_10_REV,
                             GL_UNSIGNED_INT_2_10_10_10_REV, GL_UNSIGNED_INT_10F_11F_11F_REV])


cdef inline int component_size(GLenum gl_type) nogil:
    if gl_type == GL_BYTE or gl_type == GL_UNSIGNED_BYTE:
        return 1
    if gl_type == GL_SHORT or gl_type == GL_UNSIGNED_SHORT or gl_type == GL_HALF_FLOAT:
        return 2
    if gl_type == GL_DOUBLE:
        return 8
    return 4


@cython.auto_pickle(False)
cdef class VertexAttribute:
    """One attribute read from a store's records: location, component count and type, normalisation
    and byte offset within a record. The stride is the store's get_stride_size().
    """

    def __cinit__(self, MeshStore buffer not None, GLuint location, GLint components, GLenum gl_type,
                  bint normalized, Py_ssize_t byte_offset):
        if not 1 <= components <= 4:
            raise ValueError("a vertex attribute has 1 to 4 components, not %d" % components)
        if byte_offset < 0:
            raise ValueError("byte_offset must not be negative, got %d" % byte_offset)
        if gl_type not in ATTRIBUTE_TYPES:
            raise ValueError("0x%x is not a vertex attribute type" % gl_type)
        self.buffer = buffer
        self.location = location
        self.components = components
        self.gl_type = gl_type
        self.normalized = normalized
        self.byte_offset = byte_offset
        # Records are tightly packed: the store's record size is the stride.
        self.stride = buffer.get_stride_size()
        if self.stride < 0:
            raise ValueError("the store's stride must not be negative, got %d" % self.stride)


@cython.auto_pickle(False)
cdef class VertexDescription:
    """The attributes of a vertex array, in the order they were added."""

    def __cinit__(self, *args, **kwargs):
        self._attributes = []

    def __len__(self):
        return len(self._attributes)

    @property
    def attributes(self):
        """A tuple of the attributes added so far."""
        return tuple(self._attributes)

    cpdef void add_attribute(self, VertexAttribute attribute) except *:
        """Append one attribute; a vertex array made afterwards uses it."""
        refuse_none(attribute, "attribute", VertexAttribute)
        self._attributes.append(attribute)


@cython.auto_pickle(False)
@cython.no_gc_clear
cdef class VertexArray:
    """One GL vertex array object wired to the description's stores and, unless None, an index buffer.

    The wiring is done once, at construction; the array refers to the buffers by name and keeps them
    alive, so later uploads of the stores or the index buffer are what it draws.
    """

    # no_gc_clear: the description and index buffer stay set until the array is gone, so the GL names
    # the vertex array object refers to never outlive their owners, and `has_index_buffer` never lies.
    def __cinit__(self, VertexDescription description not None, IntIndexBuffer index_buffer):
        cdef VertexAttribute attribute
        cdef GLint locations = 0
        self.gl_context = serial_for_new_object("VertexArray()")
        glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &locations)
        for attribute in description._attributes:
            if attribute.location >= <GLuint>locations:
                raise ValueError("VertexArray: attribute location %d is beyond the driver's %d"
                                 % (attribute.location, locations))
            # A vertex array object is a container of one context: it cannot read another's buffers.
            require_owner(attribute.buffer._gl_context, attribute.buffer)
        if index_buffer is not None:
            require_owner(index_buffer.gl_context, index_buffer)
        self.description = description
        self.index_buffer = index_buffer
        self.has_index_buffer = index_buffer is not None
        glGenVertexArrays(1, &self.gl_id)
        glBindVertexArray(self.gl_id)
        for attribute in description._attributes:
            glBindBuffer(GL_ARRAY_BUFFER, attribute.buffer._gl_id)
            glEnableVertexAttribArray(attribute.location)
            glVertexAttribPointer(attribute.location, attribute.components, attribute.gl_type,
                                  attribute.normalized, attribute.stride, <const void*>attribute.byte_offset)
        if self.has_index_buffer:
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer.gl_id)
        glBindVertexArray(0)
        glBindBuffer(GL_ARRAY_BUFFER, 0)
        # A combination GL refuses, such as a packed type of fewer than four components.
        check_gl("VertexArray")

    def __dealloc__(self):
        if self.gl_id != 0 and owner_is_current(self.gl_context):
            glDeleteVertexArrays(1, &self.gl_id)

    # The buffers' sizes are asked of GL only when a draw reaches past what they were last found to
    # hold, so a steady frame asks nothing. A store uploaded smaller since is not noticed until then;
    # the bound still keeps every draw finite.
    cdef bint reaches(self, long long end) except -1:
        cdef VertexAttribute attribute
        cdef GLint size
        cdef long long held, element, stride
        if end <= self.known_vertices or not self.description._attributes:
            return True
        held = -1
        for attribute in self.description._attributes:
            size = 0
            glBindBuffer(GL_COPY_READ_BUFFER, attribute.buffer._gl_id)
            glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size)
            glBindBuffer(GL_COPY_READ_BUFFER, 0)
            element = attribute.components * component_size(attribute.gl_type)
            stride = attribute.stride if attribute.stride > 0 else element
            if size < attribute.byte_offset + element:
                held = 0
            elif held < 0 or (size - attribute.byte_offset - element) // stride + 1 < held:
                held = (size - attribute.byte_offset - element) // stride + 1
        self.known_vertices = held
        return end <= held

    cpdef void bind(self) except *:
        """Make this the current vertex array."""
        require_owner(self.gl_context, self)
        glBindVertexArray(self.gl_id)

    cpdef void unbind(self) except *:
        """Leave vertex array 0 bound."""
        glBindVertexArray(0)
