"""Shader programs built from shader files, with their uniforms, uniform blocks and vertex inputs.

Shader paths are relative, backslash separated, and found below "shaders\\" through `velk.resource`;
includes are expanded by `shader_source`. A compile or link failure raises `GlslException`, holding a
`ShaderDiagnostic` when a line of the driver's log fits the diagnostics grammar and otherwise a
message that names the file and quotes the log (mapped back to file and line where the log says
"SOURCE:LINE(COLUMN):" as Mesa does); the exception's `log` attribute holds the whole log.

Nothing here makes a GL call on a value change: assigning a uniform's `value` or binding a block to
a parameter store only records it, and the program uploads what changed when a draw context applies
it with `use()` or `apply_pending()`. A program, its uniforms' values and its blocks' bindings need
the GL context that built the program: using it in another raises RuntimeError, and dropping it while
another is current leaves its name to that context, whose destruction frees it.
"""
cimport cython
from cpython.ref cimport Py_INCREF, Py_XDECREF, PyObject
from libc.string cimport memcpy
from libcpp.vector cimport vector
import re
from sys import intern
from types import MappingProxyType

from velk.opengl.gl cimport *
from velk.opengl.gl_owner cimport add_gl_switch_hook, owner_is_current, require_owner, serial_for_new_object
from velk.opengl.glconst cimport *
from velk.opengl.glsl.input_slot cimport InputSlot
from velk.opengl.glsl.shader_diagnostic cimport ShaderDiagnostic, create_shader_diagnostic_from_string
from velk.opengl.glsl.shader_source cimport ShaderSource, load_shader_source
from velk.opengl.texture_unit cimport texture_unit_count
from velk.opengl.glsl.shader_diagnostic import GlslException
from quallo.vector2f cimport Vector2f
from quallo.vector3f cimport Vector3f
from quallo.vector4f cimport Vector4f
from quallo.matrix4f cimport Matrix4f

# How a uniform's value is held and uploaded.
cdef enum:
    KIND_UNSUPPORTED = 0
    KIND_FLOAT = 1
    KIND_MATRIX = 2
    KIND_INT = 3
    KIND_UINT = 4
    KIND_BOOL = 5

_SAMPLER_TYPES = (
    GL_SAMPLER_1D, GL_SAMPLER_2D, GL_SAMPLER_3D, GL_SAMPLER_CUBE, GL_SAMPLER_1D_SHADOW,
    GL_SAMPLER_2D_SHADOW, GL_SAMPLER_1D_ARRAY, GL_SAMPLER_2D_ARRAY, GL_SAMPLER_1D_ARRAY_SHADOW,
    GL_SAMPLER_2D_ARRAY_SHADOW, GL_SAMPLER_2D_MULTISAMPLE, GL_SAMPLER_2D_MULTISAMPLE_ARRAY,
    GL_SAMPLER_CUBE_SHADOW, GL_SAMPLER_BUFFER, GL_SAMPLER_2D_RECT, GL_SAMPLER_2D_RECT_SHADOW,
    GL_SAMPLER_CUBE_MAP_ARRAY, GL_SAMPLER_CUBE_MAP_ARRAY_SHADOW,
    GL_INT_SAMPLER_1D, GL_INT_SAMPLER_2D, GL_INT_SAMPLER_3D, GL_INT_SAMPLER_CUBE, GL_INT_SAMPLER_1D_ARRAY,
    GL_INT_SAMPLER_2D_ARRAY, GL_INT_SAMPLER_2D_MULTISAMPLE, GL_INT_SAMPLER_2D_MULTISAMPLE_ARRAY,
    GL_INT_SAMPLER_BUFFER, GL_INT_SAMPLER_2D_RECT, GL_INT_SAMPLER_CUBE_MAP_ARRAY,
    GL_UNSIGNED_INT_SAMPLER_1D, GL_UNSIGNED_INT_SAMPLER_2D, GL_UNSIGNED_INT_SAMPLER_3D,
    GL_UNSIGNED_INT_SAMPLER_CUBE, GL_UNSIGNED_INT_SAMPLER_1D_ARRAY, GL_UNSIGNED_INT_SAMPLER_2D_ARRAY,
    GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE, GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE_ARRAY,
    GL_UNSIGNED_INT_SAMPLER_BUFFER, GL_UNSIGNED_INT_SAMPLER_2D_RECT, GL_UNSIGNED_INT_SAMPLER_CUBE_MAP_ARRAY,
)

# GL type -> (GLSL name, kind, component count, what `value` takes)
UNIFORM_TYPES = {
    GL_FLOAT: ("float", KIND_FLOAT, 1, "a number"),
    GL_FLOAT_VEC2: ("vec2", KIND_FLOAT, 2, "a Vector2f or 2 numbers"),
    GL_FLOAT_VEC3: ("vec3", KIND_FLOAT, 3, "a Vector3f or 3 numbers"),
    GL_FLOAT_VEC4: ("vec4", KIND_FLOAT, 4, "a Vector4f or 4 numbers"),
    GL_FLOAT_MAT2: ("mat2", KIND_MATRIX, 4, "4 numbers, column after column"),
    GL_FLOAT_MAT3: ("mat3", KIND_MATRIX, 9, "9 numbers, column after column"),
    GL_FLOAT_MAT4: ("mat4", KIND_MATRIX, 16, "a Matrix4f or 16 numbers, column after column"),
    GL_INT: ("int", KIND_INT, 1, "an integer"),
    GL_INT_VEC2: ("ivec2", KIND_INT, 2, "2 integers"),
    GL_INT_VEC3: ("ivec3", KIND_INT, 3, "3 integers"),
    GL_INT_VEC4: ("ivec4", KIND_INT, 4, "4 integers"),
    GL_UNSIGNED_INT: ("uint", KIND_UINT, 1, "a non-negative integer"),
    GL_UNSIGNED_INT_VEC2: ("uvec2", KIND_UINT, 2, "2 non-negative integers"),
    GL_UNSIGNED_INT_VEC3: ("uvec3", KIND_UINT, 3, "3 non-negative integers"),
    GL_UNSIGNED_INT_VEC4: ("uvec4", KIND_UINT, 4, "4 non-negative integers"),
    GL_BOOL: ("bool", KIND_BOOL, 1, "a truth value"),
    GL_BOOL_VEC2: ("bvec2", KIND_BOOL, 2, "2 truth values"),
    GL_BOOL_VEC3: ("bvec3", KIND_BOOL, 3, "3 truth values"),
    GL_BOOL_VEC4: ("bvec4", KIND_BOOL, 4, "4 truth values"),
}
for _sampler_type in _SAMPLER_TYPES:
    UNIFORM_TYPES[_sampler_type] = ("sampler", KIND_INT, 1, "a texture unit number")

_STAGE_NAMES = {GL_VERTEX_SHADER: "vertex", GL_FRAGMENT_SHADER: "fragment", GL_GEOMETRY_SHADER: "geometry"}

# Where a log line points into the compiled text when it does not fit the diagnostics grammar:
# "0:12(5): error: ..." (Mesa) or "ERROR: 0:12: ..." (several other drivers).
_LOG_LOCATION_REGEX = re.compile(r"^\s*(?:[A-Za-z]+:\s*)?\d+:(?P<line>\d+)(?:\(\d+\))?:")


# Binding points of GL_UNIFORM_BUFFER. Every block of one name, in every program, reads from the
# point of its name, so a scene can hold any number of programs; only the number of distinct block
# names is bounded by GL_MAX_UNIFORM_BUFFER_BINDINGS. A name keeps its point for the process's life.
cdef dict _block_points = {}
cdef GLint _point_count = 0
# What each point holds, as the serial of the ParamStore last bound there (UNKNOWN before the first
# bind and after forget_block_bindings()). Serials are never reused, so a deleted store can never
# look bound, and blocks of two programs that read the same point from two stores take turns.
cdef vector[unsigned long long] _store_at_point
cdef unsigned long long UNKNOWN = <unsigned long long>-1


cdef GLuint _binding_point(str block_name) except? 0:
    point = _block_points.get(block_name)
    if point is not None:
        return point
    global _point_count
    if _point_count == 0:
        glGetIntegerv(GL_MAX_UNIFORM_BUFFER_BINDINGS, &_point_count)
        _store_at_point.assign(_point_count, UNKNOWN)
    if len(_block_points) >= _point_count:
        raise RuntimeError("no uniform-buffer binding point left for block '%s': all %d are taken by other "
                           "block names" % (block_name, _point_count))
    point = len(_block_points)
    _block_points[block_name] = point
    return point


cdef void forget_stores_at_points() nogil:
    cdef size_t point
    for point in range(_store_at_point.size()):
        _store_at_point[point] = UNKNOWN


cpdef void forget_block_bindings():
    """Forget which parameter store each uniform-block binding point holds, after GL code of your own
    has bound buffers there: the next draw of each block binds its store again."""
    forget_stores_at_points()


# The binding points of another context hold what that context bound there.
add_gl_switch_hook(forget_stores_at_points)


@cython.auto_pickle(False)
cdef class Uniform:
    """One uniform of a program's default block; `value` is applied at the program's next use.

    An array uniform is listed under its name without "[0]"; its `value` is element 0.
    """

    def __init__(self, *args, **kwargs):
        raise TypeError("uniforms are made by a linked Program")

    property value:
        """The value the program draws with from its next use on."""
        def __get__(self):
            return _uniform_to_python(self, &self.pending)

        def __set__(self, value):
            cdef UniformData converted
            _uniform_from_python(self, value, &converted)
            self.dirty = store_pending(self, &converted, self.components)

    property glsl_type:
        """The GLSL name of the uniform's type ("vec4", "sampler", ...)."""
        def __get__(self):
            return UNIFORM_TYPES[self.gl_type][0] if self.gl_type in UNIFORM_TYPES else "0x%04X" % self.gl_type

    def __repr__(self):
        return "<Uniform %s %s at location %d>" % (self.glsl_type, self.name, self.location)

    cdef int set_floats(self, const GLfloat* values, int count) except -1:
        if (self.kind != KIND_FLOAT and self.kind != KIND_MATRIX) or self.components != count:
            raise TypeError("uniform '%s' (%s) does not take %d floats" % (self.name, self.glsl_type, count))
        self.dirty = store_pending(self, values, count)
        return 0

    cdef void upload(self):
        cdef GLint location = self.location
        cdef int n = self.components
        if self.kind == KIND_FLOAT:
            if n == 1:
                glUniform1fv(location, 1, self.pending.f)
            elif n == 2:
                glUniform2fv(location, 1, self.pending.f)
            elif n == 3:
                glUniform3fv(location, 1, self.pending.f)
            else:
                glUniform4fv(location, 1, self.pending.f)
        elif self.kind == KIND_MATRIX:
            if n == 4:
                glUniformMatrix2fv(location, 1, GL_FALSE, self.pending.f)
            elif n == 9:
                glUniformMatrix3fv(location, 1, GL_FALSE, self.pending.f)
            else:
                glUniformMatrix4fv(location, 1, GL_FALSE, self.pending.f)
        elif self.kind == KIND_INT or self.kind == KIND_BOOL:
            if n == 1:
                glUniform1iv(location, 1, self.pending.i)
            elif n == 2:
                glUniform2iv(location, 1, self.pending.i)
            elif n == 3:
                glUniform3iv(location, 1, self.pending.i)
            else:
                glUniform4iv(location, 1, self.pending.i)
        elif self.kind == KIND_UINT:
            if n == 1:
                glUniform1uiv(location, 1, self.pending.u)
            elif n == 2:
                glUniform2uiv(location, 1, self.pending.u)
            elif n == 3:
                glUniform3uiv(location, 1, self.pending.u)
            else:
                glUniform4uiv(location, 1, self.pending.u)
        memcpy(&self.uploaded, &self.pending, sizeof(UniformData))
        self.dirty = False


# Copy `count` 32-bit components from `values` into the uniform's pending value; whether they differ,
# bit for bit, from what the program holds. Word by word: the values are a few words, set every draw.
cdef inline bint store_pending(Uniform uniform, const void* values, int count) nogil:
    cdef const char* source = <const char*>values
    cdef GLuint word
    cdef GLuint differ = 0
    cdef int k
    for k in range(count):
        memcpy(&word, source + 4 * k, 4)
        differ |= word ^ uniform.uploaded.u[k]
        uniform.pending.u[k] = word
    return differ != 0


cdef int _uniform_from_python(Uniform self, value, UniformData* out) except -1:
    """Convert `value` into `out` by the uniform's type; raises naming the uniform."""
    cdef int n = self.components
    if self.kind == KIND_UNSUPPORTED:
        raise TypeError("uniform '%s' has GL type 0x%04X, which a Program cannot set" % (self.name, self.gl_type))
    # The vector and matrix types, what drawables set every draw, cannot fail: they are copied
    # before the try below, whose entry saves and restores the exception state each time.
    if n == 4 and self.kind == KIND_FLOAT and isinstance(value, Vector4f):
        memcpy(out.f, &(<Vector4f>value).data, 16)
    elif n == 3 and self.kind == KIND_FLOAT and isinstance(value, Vector3f):
        memcpy(out.f, &(<Vector3f>value).data, 12)
    elif n == 2 and self.kind == KIND_FLOAT and isinstance(value, Vector2f):
        memcpy(out.f, &(<Vector2f>value).data, 8)
    elif n == 16 and isinstance(value, Matrix4f):
        memcpy(out.f, &(<Matrix4f>value).data, 64)
    else:
        _convert_sequence(self, value, out)
    return 0


cdef int _convert_sequence(Uniform self, value, UniformData* out) except -1:
    """Convert a number or a sequence of numbers; the rest of _uniform_from_python."""
    cdef int k
    cdef int n = self.components
    try:
        if self.kind == KIND_BOOL and n == 1:
            out.i[0] = 1 if value else 0
        elif n == 1:
            if self.kind == KIND_FLOAT:
                out.f[0] = value
            elif self.kind == KIND_INT:
                out.i[0] = value
                if self.sampler and not 0 <= out.i[0] < texture_unit_count():
                    raise ValueError("uniform '%s' (sampler) takes a texture unit from 0 to %d, not %d"
                                     % (self.name, texture_unit_count() - 1, out.i[0]))
            else:
                out.u[0] = value
        else:
            if isinstance(value, (str, bytes)) or not hasattr(value, "__len__") or len(value) != n:
                raise TypeError()
            items = tuple(value)
            for k in range(n):
                if self.kind == KIND_FLOAT or self.kind == KIND_MATRIX:
                    out.f[k] = items[k]
                elif self.kind == KIND_INT:
                    out.i[k] = items[k]
                elif self.kind == KIND_UINT:
                    out.u[k] = items[k]
                else:
                    out.i[k] = 1 if items[k] else 0
    except TypeError:
        name, _, _, accepted = UNIFORM_TYPES[self.gl_type]
        raise TypeError("uniform '%s' (%s) takes %s, not %s"
                        % (self.name, name, accepted, type(value).__name__)) from None
    except OverflowError as error:
        raise OverflowError("uniform '%s' (%s): %s" % (self.name, UNIFORM_TYPES[self.gl_type][0], error)) from None
    return 0

cdef object _uniform_to_python(Uniform self, UniformData* data):
    cdef int n = self.components
    cdef Vector2f vector2
    cdef Vector3f vector3
    cdef Vector4f vector4
    cdef Matrix4f matrix
    if self.kind == KIND_FLOAT:
        if n == 1:
            return data.f[0]
        if n == 2:
            vector2 = Vector2f.__new__(Vector2f)
            memcpy(&vector2.data, data.f, 8)
            return vector2
        if n == 3:
            vector3 = Vector3f.__new__(Vector3f)
            memcpy(&vector3.data, data.f, 12)
            return vector3
        vector4 = Vector4f.__new__(Vector4f)
        memcpy(&vector4.data, data.f, 16)
        return vector4
    if self.kind == KIND_MATRIX:
        if n == 16:
            matrix = Matrix4f.__new__(Matrix4f)
            memcpy(&matrix.data, data.f, 64)
            return matrix
        return tuple([data.f[k] for k in range(n)])
    if self.kind == KIND_INT:
        return data.i[0] if n == 1 else tuple([data.i[k] for k in range(n)])
    if self.kind == KIND_UINT:
        return data.u[0] if n == 1 else tuple([data.u[k] for k in range(n)])
    if self.kind == KIND_BOOL:
        return data.i[0] != 0 if n == 1 else tuple([data.i[k] != 0 for k in range(n)])
    return None


cdef Uniform _make_uniform(GLuint program, str name, GLint location, GLenum gl_type, GLint size):
    cdef Uniform uniform = Uniform.__new__(Uniform)
    uniform.name = name
    uniform.location = location
    uniform.gl_type = gl_type
    uniform.size = size
    known = UNIFORM_TYPES.get(gl_type)
    if known is not None:
        uniform.kind = known[1]
        uniform.components = known[2]
        uniform.sampler = known[0] == "sampler"
    # The program holds initial values from the shader source (zero when none is given); start from
    # what it holds so the first assignment of that same value uploads nothing.
    if uniform.kind == KIND_FLOAT or uniform.kind == KIND_MATRIX:
        glGetUniformfv(program, location, uniform.uploaded.f)
    elif uniform.kind == KIND_INT or uniform.kind == KIND_BOOL:
        glGetUniformiv(program, location, uniform.uploaded.i)
    elif uniform.kind == KIND_UINT:
        glGetUniformuiv(program, location, uniform.uploaded.u)
    memcpy(&uniform.pending, &uniform.uploaded, sizeof(UniformData))
    return uniform


@cython.auto_pickle(False)
cdef class UniformBlock:
    """One uniform block of a program, read from the parameter store attached with `bind`."""

    def __init__(self, *args, **kwargs):
        raise TypeError("uniform blocks are made by a linked Program")

    cpdef void bind(self, ParamStore param_store) except *:
        """Read the block from `param_store` from the program's next use on."""
        if param_store is None:
            raise TypeError("uniform block '%s' needs a ParamStore, not None" % self.name)
        if param_store.gl_context != self.gl_context:
            # A block reads the stores of its program's context only: name whichever of the two is not
            # the current context's.
            require_owner(self.gl_context, self)
            require_owner(param_store.gl_context, param_store)
        if param_store.size_in_bytes < self.used_size:
            raise ValueError("a parameter store of %d bytes is too small for uniform block '%s', whose members "
                             "end at byte %d" % (param_store.size_in_bytes, self.name, self.used_size))
        self.param_store = param_store

    cdef void bind_buffer(self):
        cdef ParamStore store = self.param_store
        if store is not None and _store_at_point[self.binding] != store.serial:
            glBindBufferBase(GL_UNIFORM_BUFFER, self.binding, store.gl_id)
            _store_at_point[self.binding] = store.serial

    def __repr__(self):
        return "<UniformBlock %s of %d bytes at binding point %d>" % (self.name, self.data_size, self.binding)


@cython.auto_pickle(False)
cdef class Program:
    """Program(vertex_path, fragment_path, geometry_path=None): a linked GL program.

    The paths are relative and backslash separated ("stars\\stars_vs.glsl"), found below "shaders\\".
    """

    def __cinit__(self, str vertex_path not None, str fragment_path not None, str geometry_path=None):
        cdef vector[GLuint] shaders
        cdef GLuint shader
        cdef GLint linked = 0
        self.vertex_path = vertex_path
        self.fragment_path = fragment_path
        self.geometry_path = geometry_path

        stages = [(GL_VERTEX_SHADER, load_shader_source(vertex_path)),
                  (GL_FRAGMENT_SHADER, load_shader_source(fragment_path))]
        if geometry_path is not None:
            stages.append((GL_GEOMETRY_SHADER, load_shader_source(geometry_path)))

        self.gl_context = serial_for_new_object("Program()")
        self.gl_id = glCreateProgram()
        try:
            for stage, source in stages:
                shader = _compile_shader(stage, source)
                shaders.push_back(shader)
                glAttachShader(self.gl_id, shader)
            glLinkProgram(self.gl_id)
        finally:
            # The linked program keeps what it needs; the shader objects go either way.
            for shader in shaders:
                glDetachShader(self.gl_id, shader)
                glDeleteShader(shader)
        glGetProgramiv(self.gl_id, GL_LINK_STATUS, &linked)
        if not linked:
            log = _program_log(self.gl_id)
            paths = ", ".join(['"%s"' % source.path for _, source in stages])
            _raise_glsl_exception("program %s failed to link:\n%s" % (paths, _indent(log)), log)

        self._inputs = _read_inputs(self.gl_id)
        uniforms = _read_uniforms(self.gl_id)
        blocks = _read_uniform_blocks(self.gl_id, self.gl_context)
        # Interned names: the drawables look uniforms and blocks up by literal names every draw, which
        # then match by identity instead of by comparing the text.
        self._uniforms = {intern(uniform.name): uniform for uniform in uniforms}
        self._uniform_blocks = {intern(block.name): block for block in blocks}
        for uniform in uniforms:
            Py_INCREF(uniform)
            self._uniform_items.push_back(<PyObject*>uniform)
        for block in blocks:
            Py_INCREF(block)
            self._block_items.push_back(<PyObject*>block)
        self._uniforms_view = MappingProxyType(self._uniforms)
        self._uniform_blocks_view = MappingProxyType(self._uniform_blocks)

    def __dealloc__(self):
        cdef PyObject* item
        for item in self._uniform_items:
            Py_XDECREF(item)
        for item in self._block_items:
            Py_XDECREF(item)
        self._uniform_items.clear()
        self._block_items.clear()
        if self.gl_id and owner_is_current(self.gl_context):
            glDeleteProgram(self.gl_id)
        self.gl_id = 0

    property uniforms:
        """Read-only mapping of uniform name to `Uniform`; an unknown name raises KeyError."""
        def __get__(self):
            return self._uniforms_view

    property uniform_blocks:
        """Read-only mapping of block name to `UniformBlock`; an unknown name raises KeyError."""
        def __get__(self):
            return self._uniform_blocks_view

    property inputs:
        """The active vertex inputs as `InputSlot`s, by location."""
        def __get__(self):
            return list(self._inputs)

    cpdef void use(self) except *:
        """Make the program current and upload what changed since its last use."""
        require_owner(self.gl_context, self)
        glUseProgram(self.gl_id)
        self.apply_pending()

    # Runs before every draw.
    cdef int apply_pending(self) except -1:
        cdef size_t index
        for index in range(self._uniform_items.size()):
            if (<Uniform>self._uniform_items[index]).dirty:
                (<Uniform>self._uniform_items[index]).upload()
        # Another program may have bound another store at a block's point since this one drew.
        for index in range(self._block_items.size()):
            (<UniformBlock>self._block_items[index]).bind_buffer()
        return 0


cdef list _read_inputs(GLuint program):
    cdef list inputs = []
    cdef GLint count = 0
    cdef GLint longest = 0
    cdef GLint size = 0
    cdef GLint location
    cdef GLenum gl_type = 0
    cdef GLsizei length = 0
    cdef GLuint index
    glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count)
    glGetProgramiv(program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &longest)
    cdef vector[GLchar] name = vector[GLchar](longest + 1)
    for index in range(<GLuint>count):
        glGetActiveAttrib(program, index, longest + 1, &length, &size, &gl_type, name.data())
        location = glGetAttribLocation(program, name.data())
        # Built-in inputs (gl_VertexID, ...) are listed by some drivers but have no location.
        if location >= 0:
            inputs.append(InputSlot(name.data()[:length].decode("utf-8"), location, gl_type))
    inputs.sort(key=lambda slot: slot.location)
    return inputs


cdef list _read_uniforms(GLuint program):
    cdef list uniforms = []
    cdef GLint count = 0
    cdef GLint longest = 0
    cdef GLint size = 0
    cdef GLint location
    cdef GLint block_index = -1
    cdef GLenum gl_type = 0
    cdef GLsizei length = 0
    cdef GLuint index
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count)
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest)
    cdef vector[GLchar] name = vector[GLchar](longest + 1)
    for index in range(<GLuint>count):
        glGetActiveUniform(program, index, longest + 1, &length, &size, &gl_type, name.data())
        glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &block_index)
        location = glGetUniformLocation(program, name.data())
        # Block members are set through their block's buffer; built-in state has no location.
        if block_index != -1 or location < 0:
            continue
        uniform_name = name.data()[:length].decode("utf-8")
        if uniform_name.endswith("[0]"):
            uniform_name = uniform_name[:-3]
        uniforms.append(_make_uniform(program, uniform_name, location, gl_type, size))
    return uniforms


# GL type of a block member -> (columns, rows) of 4-byte components; vectors and scalars have 1 column.
_MEMBER_SHAPES = {
    GL_FLOAT: (1, 1), GL_FLOAT_VEC2: (1, 2), GL_FLOAT_VEC3: (1, 3), GL_FLOAT_VEC4: (1, 4),
    GL_INT: (1, 1), GL_INT_VEC2: (1, 2), GL_INT_VEC3: (1, 3), GL_INT_VEC4: (1, 4),
    GL_UNSIGNED_INT: (1, 1), GL_UNSIGNED_INT_VEC2: (1, 2), GL_UNSIGNED_INT_VEC3: (1, 3),
    GL_UNSIGNED_INT_VEC4: (1, 4), GL_BOOL: (1, 1), GL_BOOL_VEC2: (1, 2), GL_BOOL_VEC3: (1, 3),
    GL_BOOL_VEC4: (1, 4), GL_FLOAT_MAT2: (2, 2), GL_FLOAT_MAT3: (3, 3), GL_FLOAT_MAT4: (4, 4),
    GL_FLOAT_MAT2x3: (2, 3), GL_FLOAT_MAT2x4: (2, 4), GL_FLOAT_MAT3x2: (3, 2), GL_FLOAT_MAT3x4: (3, 4),
    GL_FLOAT_MAT4x2: (4, 2), GL_FLOAT_MAT4x3: (4, 3),
}


cdef GLint _block_used_size(GLuint program, GLuint block_index) except -1:
    """The byte where the block's last active member ends, from the driver's own layout."""
    cdef GLint count = 0
    cdef GLint end = 0
    cdef GLint element
    cdef size_t member
    glGetActiveUniformBlockiv(program, block_index, GL_UNIFORM_BLOCK_ACTIVE_UNIFORMS, &count)
    if count <= 0:
        return 0
    cdef vector[GLint] indices = vector[GLint](count)
    glGetActiveUniformBlockiv(program, block_index, GL_UNIFORM_BLOCK_ACTIVE_UNIFORM_INDICES, indices.data())
    cdef vector[GLuint] members = vector[GLuint](count)
    for member in range(<size_t>count):
        members[member] = <GLuint>indices[member]
    cdef vector[GLint] offsets = vector[GLint](count)
    cdef vector[GLint] types = vector[GLint](count)
    cdef vector[GLint] sizes = vector[GLint](count)
    cdef vector[GLint] array_strides = vector[GLint](count)
    cdef vector[GLint] matrix_strides = vector[GLint](count)
    glGetActiveUniformsiv(program, count, members.data(), GL_UNIFORM_OFFSET, offsets.data())
    glGetActiveUniformsiv(program, count, members.data(), GL_UNIFORM_TYPE, types.data())
    glGetActiveUniformsiv(program, count, members.data(), GL_UNIFORM_SIZE, sizes.data())
    glGetActiveUniformsiv(program, count, members.data(), GL_UNIFORM_ARRAY_STRIDE, array_strides.data())
    glGetActiveUniformsiv(program, count, members.data(), GL_UNIFORM_MATRIX_STRIDE, matrix_strides.data())
    for member in range(<size_t>count):
        columns, rows = _MEMBER_SHAPES.get(<GLenum>types[member], (1, 4))
        # Column-major: the last column is only as long as its rows.
        element = (columns - 1) * matrix_strides[member] + rows * 4
        end = max(end, offsets[member] + (sizes[member] - 1) * array_strides[member] + element)
    return end


cdef list _read_uniform_blocks(GLuint program, unsigned int gl_context):
    cdef list blocks = []
    cdef GLint count = 0
    cdef GLint longest = 0
    cdef GLint data_size = 0
    cdef GLsizei length = 0
    cdef GLuint index
    cdef UniformBlock block
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &count)
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCK_MAX_NAME_LENGTH, &longest)
    cdef vector[GLchar] name = vector[GLchar](longest + 1)
    for index in range(<GLuint>count):
        glGetActiveUniformBlockName(program, index, longest + 1, &length, name.data())
        glGetActiveUniformBlockiv(program, index, GL_UNIFORM_BLOCK_DATA_SIZE, &data_size)
        block = UniformBlock.__new__(UniformBlock)
        block_name = name.data()[:length].decode("utf-8")
        block.binding = _binding_point(block_name)
        block.name = block_name
        block.index = index
        block.data_size = data_size
        block.used_size = _block_used_size(program, index)
        block.gl_context = gl_context
        glUniformBlockBinding(program, index, block.binding)
        blocks.append(block)
    return blocks


cdef GLuint _compile_shader(GLenum stage, ShaderSource source) except 0:
    cdef bytes text = source.text.encode("utf-8")
    cdef const GLchar* text_pointer = text
    cdef GLint compiled = 0
    cdef GLuint shader = glCreateShader(stage)
    glShaderSource(shader, 1, &text_pointer, NULL)
    glCompileShader(shader)
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled)
    if compiled:
        return shader
    log = _shader_log(shader)
    glDeleteShader(shader)
    diagnostic = _first_diagnostic(log, source)
    if diagnostic is not None:
        _raise_glsl_exception(diagnostic, log)
    _raise_glsl_exception('%s shader "%s" failed to compile:\n%s'
                          % (_STAGE_NAMES[stage], source.path, _annotated_log(log, source)), log)


cdef ShaderDiagnostic _first_diagnostic(str log, ShaderSource source):
    """The first error line of `log` that fits the diagnostics grammar (or else the first such line)."""
    cdef ShaderDiagnostic diagnostic
    cdef ShaderDiagnostic first = None
    for line in log.splitlines():
        diagnostic = create_shader_diagnostic_from_string(line, source.path, source.lines)
        if diagnostic is None:
            continue
        if diagnostic.message_type.lower() == "error":
            return diagnostic
        if first is None:
            first = diagnostic
    return first


cdef str _annotated_log(str log, ShaderSource source):
    """The log, each line that points into the compiled text followed by the file and line it means."""
    cdef int index
    annotated = []
    for line in log.splitlines():
        annotated.append("  " + line)
        match = _LOG_LOCATION_REGEX.match(line)
        if match is None:
            continue
        index = int(match.group("line")) - 1
        if not 0 <= index < len(source.lines):
            continue
        text, file_name, file_line, parents = source.lines[index]
        location = 'File "%s", line %d' % (file_name, file_line + 1)
        for parent_file, parent_line in reversed(parents):
            location += ', included from "%s", line %d' % (parent_file, parent_line + 1)
        annotated.append("    " + location)
        annotated.append("      " + text.strip())
    return "\n".join(annotated) if annotated else "  (the driver gave no log)"


cdef str _indent(str log):
    lines = ["  " + line for line in log.splitlines()]
    return "\n".join(lines) if lines else "  (the driver gave no log)"


cdef _raise_glsl_exception(report, str log):
    exception = GlslException(report)
    exception.log = log
    raise exception


cdef str _shader_log(GLuint shader):
    cdef GLint length = 0
    cdef GLsizei written = 0
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length)
    if length <= 1:
        return ""
    cdef vector[GLchar] log = vector[GLchar](length)
    glGetShaderInfoLog(shader, length, &written, log.data())
    return log.data()[:written].decode("utf-8", "replace")


cdef str _program_log(GLuint program):
    cdef GLint length = 0
    cdef GLsizei written = 0
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length)
    if length <= 1:
        return ""
    cdef vector[GLchar] log = vector[GLchar](length)
    glGetProgramInfoLog(program, length, &written, log.data())
    return log.data()[:written].decode("utf-8", "replace")
