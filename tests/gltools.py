"""Read-back helpers for tests: they ask the real context what our code left behind."""
import ctypes
import os

import numpy as np
from OpenGL import GL


def integer(pname):
    return int(GL.glGetIntegerv(pname))


def buffer_bytes(target, buffer_id, size=None):
    """The bytes stored in GL buffer `buffer_id`, read through `target` (previous binding restored)."""
    binding = {GL.GL_ARRAY_BUFFER: GL.GL_ARRAY_BUFFER_BINDING,
               GL.GL_ELEMENT_ARRAY_BUFFER: GL.GL_ELEMENT_ARRAY_BUFFER_BINDING,
               GL.GL_UNIFORM_BUFFER: GL.GL_UNIFORM_BUFFER_BINDING,
               GL.GL_PIXEL_PACK_BUFFER: GL.GL_PIXEL_PACK_BUFFER_BINDING}[target]
    previous = integer(binding)
    GL.glBindBuffer(target, buffer_id)
    try:
        if size is None:
            size = int(GL.glGetBufferParameteriv(target, GL.GL_BUFFER_SIZE))
        data = (ctypes.c_ubyte * size)()
        if size:
            GL.glGetBufferSubData(target, 0, size, data)
        return bytes(data)
    finally:
        GL.glBindBuffer(target, previous)


def compile_program(vertex_source, fragment_source, geometry_source=None):
    """A linked GL program from sources, for tests that draw with a shader of their own."""
    from OpenGL.GL import shaders
    stages = [shaders.compileShader(vertex_source, GL.GL_VERTEX_SHADER),
              shaders.compileShader(fragment_source, GL.GL_FRAGMENT_SHADER)]
    if geometry_source:
        stages.append(shaders.compileShader(geometry_source, GL.GL_GEOMETRY_SHADER))
    return shaders.compileProgram(*stages, validate=False)


class RenderTarget:
    """An RGBA8 framebuffer with depth, bound for drawing while used as a context manager."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.framebuffer = GL.glGenFramebuffers(1)
        self.color, self.depth = GL.glGenRenderbuffers(2)
        GL.glBindRenderbuffer(GL.GL_RENDERBUFFER, self.color)
        GL.glRenderbufferStorage(GL.GL_RENDERBUFFER, GL.GL_RGBA8, width, height)
        GL.glBindRenderbuffer(GL.GL_RENDERBUFFER, self.depth)
        GL.glRenderbufferStorage(GL.GL_RENDERBUFFER, GL.GL_DEPTH24_STENCIL8, width, height)
        GL.glBindRenderbuffer(GL.GL_RENDERBUFFER, 0)
        GL.glBindFramebuffer(GL.GL_FRAMEBUFFER, self.framebuffer)
        GL.glFramebufferRenderbuffer(GL.GL_FRAMEBUFFER, GL.GL_COLOR_ATTACHMENT0, GL.GL_RENDERBUFFER, self.color)
        GL.glFramebufferRenderbuffer(GL.GL_FRAMEBUFFER, GL.GL_DEPTH_STENCIL_ATTACHMENT, GL.GL_RENDERBUFFER,
                                     self.depth)
        assert GL.glCheckFramebufferStatus(GL.GL_FRAMEBUFFER) == GL.GL_FRAMEBUFFER_COMPLETE
        GL.glBindFramebuffer(GL.GL_FRAMEBUFFER, 0)

    def __enter__(self):
        self._previous = integer(GL.GL_FRAMEBUFFER_BINDING)
        self._viewport = GL.glGetIntegerv(GL.GL_VIEWPORT)
        GL.glBindFramebuffer(GL.GL_FRAMEBUFFER, self.framebuffer)
        GL.glViewport(0, 0, self.width, self.height)
        GL.glClearColor(0, 0, 0, 0)
        GL.glClearDepth(1.0)
        GL.glClear(GL.GL_COLOR_BUFFER_BIT | GL.GL_DEPTH_BUFFER_BIT | GL.GL_STENCIL_BUFFER_BIT)
        return self

    def __exit__(self, *exc):
        GL.glBindFramebuffer(GL.GL_FRAMEBUFFER, self._previous)
        GL.glViewport(*self._viewport)

    def pixels(self):
        """RGBA pixels as a (height, width, 4) uint8 array, row 0 at the bottom as GL stores them."""
        previous = integer(GL.GL_READ_FRAMEBUFFER_BINDING)
        GL.glBindFramebuffer(GL.GL_READ_FRAMEBUFFER, self.framebuffer)
        GL.glPixelStorei(GL.GL_PACK_ALIGNMENT, 1)
        data = GL.glReadPixels(0, 0, self.width, self.height, GL.GL_RGBA, GL.GL_UNSIGNED_BYTE)
        GL.glBindFramebuffer(GL.GL_READ_FRAMEBUFFER, previous)
        return np.frombuffer(data, dtype=np.uint8).reshape(self.height, self.width, 4)

    def release(self):
        GL.glDeleteFramebuffers(1, [self.framebuffer])
        GL.glDeleteRenderbuffers(2, [self.color, self.depth])


class IdPainter:
    """Fills convex shapes with a colour and a pick id in the bound framebuffer, through raw GL.

    The colour goes to fragment output 0 and the id, a float, to output 1: the layout of a picking
    target. Corners are in pixels of a target of `size` = (width, height), x from the left and y from
    the top; a shape covers the pixels whose centres lie inside it.
    """

    VERTEX = """
        #version 330
        uniform vec2 u_corners[4];
        void main() { gl_Position = vec4(u_corners[gl_VertexID], 0.0, 1.0); }
    """
    FRAGMENT = """
        #version 330
        uniform vec4 u_color;
        uniform float u_id;
        layout(location = 0) out vec4 out_color;
        layout(location = 1) out float out_id;
        void main() { out_color = u_color; out_id = u_id; }
    """

    def __init__(self):
        self.program = compile_program(self.VERTEX, self.FRAGMENT)
        self.vertex_array = GL.glGenVertexArrays(1)

    def fill(self, corners, color, pick_id, size):
        width, height = size
        ndc = [(2.0 * x / width - 1.0, 1.0 - 2.0 * y / height) for x, y in corners]
        GL.glUseProgram(self.program)
        GL.glUniform2fv(GL.glGetUniformLocation(self.program, "u_corners"), len(ndc), np.array(ndc, np.float32))
        GL.glUniform4f(GL.glGetUniformLocation(self.program, "u_color"), *color)
        GL.glUniform1f(GL.glGetUniformLocation(self.program, "u_id"), pick_id)
        GL.glBindVertexArray(self.vertex_array)
        GL.glDrawArrays(GL.GL_TRIANGLE_FAN, 0, len(ndc))
        GL.glBindVertexArray(0)
        GL.glUseProgram(0)

    def fill_rectangle(self, left, top, right, bottom, color, pick_id, size):
        self.fill([(left, top), (left, bottom), (right, bottom), (right, top)], color, pick_id, size)

    def release(self):
        GL.glDeleteVertexArrays(1, [self.vertex_array])
        GL.glDeleteProgram(self.program)


def texture_image(texture_id, width, height, layers=None, level=0, format=GL.GL_RGBA,
                  component_type=GL.GL_UNSIGNED_BYTE, dtype=np.uint8, channels=4):
    """Level `level` of a 2D texture as a (height, width, channels) array, or of a texture array as
    (layers, height, width, channels), row 0 at the bottom (previous binding restored)."""
    target, binding = ((GL.GL_TEXTURE_2D, GL.GL_TEXTURE_BINDING_2D) if layers is None
                       else (GL.GL_TEXTURE_2D_ARRAY, GL.GL_TEXTURE_BINDING_2D_ARRAY))
    previous = integer(binding)
    GL.glBindTexture(target, texture_id)
    GL.glPixelStorei(GL.GL_PACK_ALIGNMENT, 1)
    try:
        data = GL.glGetTexImage(target, level, format, component_type, outputType=bytes)
    finally:
        GL.glPixelStorei(GL.GL_PACK_ALIGNMENT, 4)
        GL.glBindTexture(target, previous)
    image = np.frombuffer(data, dtype=dtype).reshape(layers or 1, height, width, channels)
    return image[0] if layers is None else image


def uniform_block_layout(program, block_name):
    """(data size, {member name: byte offset}) of a linked program's uniform block, as the driver lays it
    out; member names without the "Block." prefix that drivers put before members of a named block."""
    block = GL.glGetUniformBlockIndex(program, block_name)
    assert block != GL.GL_INVALID_INDEX, block_name
    size, count = GL.GLint(), GL.GLint()
    GL.glGetActiveUniformBlockiv(program, block, GL.GL_UNIFORM_BLOCK_DATA_SIZE, size)
    GL.glGetActiveUniformBlockiv(program, block, GL.GL_UNIFORM_BLOCK_ACTIVE_UNIFORMS, count)
    count = count.value
    indices = (GL.GLint * count)()
    GL.glGetActiveUniformBlockiv(program, block, GL.GL_UNIFORM_BLOCK_ACTIVE_UNIFORM_INDICES, indices)
    uniform_indices = (GL.GLuint * count)(*indices)
    offsets = (GL.GLint * count)()
    GL.glGetActiveUniformsiv(program, count, uniform_indices, GL.GL_UNIFORM_OFFSET, offsets)
    names = []
    for index in uniform_indices:
        name, length = ctypes.create_string_buffer(256), GL.GLsizei()
        GL.glGetActiveUniformName(program, index, 256, length, name)
        names.append(name.value.decode())
    prefix = block_name + "."
    names = [name[len(prefix):] if name.startswith(prefix) else name for name in names]
    return size.value, dict(zip(names, offsets))


def bound_buffer(store, binding):
    """The GL buffer name that `store.bind()` puts at `binding` (GL_UNIFORM_BUFFER_BINDING, ...), for
    stores that expose no name; the store is unbound again."""
    store.bind()
    try:
        return integer(binding)
    finally:
        store.unbind()


def split_double(values):
    """The high/low float parts of doubles, as vertex records and uniform blocks carry them; computed here
    independently of the math package."""
    values = np.asarray(values, dtype=np.float64)
    hi = values.astype(np.float32)
    return hi, (values - hi.astype(np.float64)).astype(np.float32)


TEST_SHADER_ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "opengl", "glsl")


def use_test_shaders():
    """Let Program find the test shaders: "glsl_tests\\..." below tests/opengl/glsl/shaders/."""
    from velk.resource import add_search_path, search_roots
    if TEST_SHADER_ROOT not in search_roots():
        add_search_path(TEST_SHADER_ROOT)


MESH_VERTEX_SHADER = """#version 330
layout(location = 0) in vec3 position_hi;
layout(location = 1) in vec3 position_lo;
uniform mat4 u_matrix;
void main() { gl_Position = u_matrix * vec4(position_hi + position_lo, 1.0); }
"""
WHITE_FRAGMENT_SHADER = """#version 330
out vec4 color;
void main() { color = vec4(1.0); }
"""


def draw_mesh(vertex_array, count, matrix, target, cull_back_faces=False):
    """Draw `count` indices of `vertex_array` (records with a hi/lo position at locations 0 and 1) as white
    triangles into `target` (a RenderTarget), with `matrix` (4x4, row-major numpy) taking positions to
    clip space; counter-clockwise triangles face front. Returns the target's pixels."""
    program = compile_program(MESH_VERTEX_SHADER, WHITE_FRAGMENT_SHADER)
    try:
        with target:
            GL.glUseProgram(program)
            GL.glUniformMatrix4fv(GL.glGetUniformLocation(program, "u_matrix"), 1, GL.GL_TRUE,
                                  np.asarray(matrix, dtype=np.float32))
            if cull_back_faces:
                GL.glEnable(GL.GL_CULL_FACE)
                GL.glCullFace(GL.GL_BACK)
                GL.glFrontFace(GL.GL_CCW)
            vertex_array.bind()
            GL.glDrawElements(GL.GL_TRIANGLES, count, GL.GL_UNSIGNED_INT, None)
            vertex_array.unbind()
            GL.glDisable(GL.GL_CULL_FACE)
            GL.glUseProgram(0)
        return target.pixels()
    finally:
        GL.glDeleteProgram(program)


def vertex_attribute(vertex_array, location):
    """(enabled, components, GL type, normalised, stride, byte offset, buffer name) of one attribute of a
    vertex array object, as GL holds it."""
    def query(pname):
        value = GL.GLint()
        GL.glGetVertexAttribiv(location, pname, value)
        return value.value

    vertex_array.bind()
    try:
        offset = ctypes.c_void_p()
        GL.glGetVertexAttribPointerv(location, GL.GL_VERTEX_ATTRIB_ARRAY_POINTER, ctypes.byref(offset))
        return (bool(query(GL.GL_VERTEX_ATTRIB_ARRAY_ENABLED)), query(GL.GL_VERTEX_ATTRIB_ARRAY_SIZE),
                query(GL.GL_VERTEX_ATTRIB_ARRAY_TYPE), bool(query(GL.GL_VERTEX_ATTRIB_ARRAY_NORMALIZED)),
                query(GL.GL_VERTEX_ATTRIB_ARRAY_STRIDE), offset.value or 0,
                query(GL.GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING))
    finally:
        vertex_array.unbind()
