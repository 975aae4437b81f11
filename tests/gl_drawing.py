"""Drawing fixtures for tests, through raw GL and independent of the code under test: a framebuffer to
draw into and read back, programs from sources, an id painter for picking targets, a plain mesh draw."""
import numpy as np
from OpenGL import GL

from tests.gl_queries import integer


def compile_program(vertex_source, fragment_source, geometry_source=None):
    """A linked GL program from sources, for tests that draw with a shader of their own."""
    from OpenGL.GL import shaders
    stages = [shaders.compileShader(vertex_source, GL.GL_VERTEX_SHADER),
              shaders.compileShader(fragment_source, GL.GL_FRAGMENT_SHADER)]
    if geometry_source:
        stages.append(shaders.compileShader(geometry_source, GL.GL_GEOMETRY_SHADER))
    return shaders.compileProgram(*stages, validate=False)


def initial_raster_state():
    """Put back GL's initial raster state for raw draws. A velk context leaves the state of its last draw
    set (depth test, blending, masks...), as it does for a host, so a raw draw after any test that drew
    through velk would otherwise run under that state."""
    for capability in (GL.GL_BLEND, GL.GL_DEPTH_TEST, GL.GL_CULL_FACE, GL.GL_SCISSOR_TEST, GL.GL_STENCIL_TEST):
        GL.glDisable(capability)
    GL.glColorMask(True, True, True, True)
    GL.glDepthMask(True)
    GL.glDepthFunc(GL.GL_LESS)
    GL.glBlendFunc(GL.GL_ONE, GL.GL_ZERO)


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
        initial_raster_state()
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
    the top; a shape covers the pixels whose centres lie inside it. It draws under the raster state it
    finds, so that a test can draw it depth-tested into a scene; one that needs GL's initial state sets
    it with initial_raster_state().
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
