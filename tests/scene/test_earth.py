"""The Earth's ellipsoid: the GLSL include declares, as the driver compiles it, the very values that
Python code reads."""
import numpy as np
import pytest
from OpenGL import GL

from tests.gl_drawing import compile_program
from tests.gl_queries import integer
from velk.opengl.glsl.glsl_reference_include import GlslReferenceInclude
from velk.scene import earth

NAMES = ["EARTH_RADIUS", "EARTH_ECCENTRICITY", "EARTH_POLAR_RADIUS", "EARTH_POLAR_STRETCH"]


def test_shaders_see_the_ellipsoid_that_python_code_reads():
    include = GlslReferenceInclude.get_include_text("velk.scene.earth.earth_ellipsoid")
    program = compile_program(
        "#version 330\nvoid main() { gl_Position = vec4(vec2(gl_VertexID & 1, gl_VertexID >> 1) * 4.0 - 1.0, 0.0, 1.0); }",
        "#version 330\n" + include + "\nout vec4 out_values;\n"
        "void main() { out_values = vec4(%s); }" % ", ".join(NAMES))
    framebuffer, texture = GL.glGenFramebuffers(1), GL.glGenTextures(1)
    previous_framebuffer, viewport = integer(GL.GL_FRAMEBUFFER_BINDING), GL.glGetIntegerv(GL.GL_VIEWPORT)
    vertex_array = GL.glGenVertexArrays(1)
    # Whatever raster state earlier drawing left (velk keeps what it set) must not touch the values.
    GL.glPushAttrib(GL.GL_ENABLE_BIT | GL.GL_COLOR_BUFFER_BIT)
    try:
        for capability in (GL.GL_BLEND, GL.GL_DEPTH_TEST, GL.GL_STENCIL_TEST, GL.GL_SCISSOR_TEST,
                           GL.GL_CULL_FACE):
            GL.glDisable(capability)
        GL.glColorMask(True, True, True, True)
        GL.glBindTexture(GL.GL_TEXTURE_2D, texture)
        GL.glTexImage2D(GL.GL_TEXTURE_2D, 0, GL.GL_RGBA32F, 1, 1, 0, GL.GL_RGBA, GL.GL_FLOAT, None)
        GL.glBindTexture(GL.GL_TEXTURE_2D, 0)
        GL.glBindFramebuffer(GL.GL_FRAMEBUFFER, framebuffer)
        GL.glFramebufferTexture2D(GL.GL_FRAMEBUFFER, GL.GL_COLOR_ATTACHMENT0, GL.GL_TEXTURE_2D, texture, 0)
        GL.glViewport(0, 0, 1, 1)
        GL.glUseProgram(program)
        GL.glBindVertexArray(vertex_array)
        GL.glDrawArrays(GL.GL_TRIANGLES, 0, 3)
        drawn = np.frombuffer(GL.glReadPixels(0, 0, 1, 1, GL.GL_RGBA, GL.GL_FLOAT, outputType=bytes), np.float32)
    finally:
        GL.glPopAttrib()
        GL.glBindVertexArray(0)
        GL.glUseProgram(0)
        GL.glBindFramebuffer(GL.GL_FRAMEBUFFER, previous_framebuffer)
        GL.glViewport(*viewport)
        GL.glDeleteVertexArrays(1, [vertex_array])
        GL.glDeleteFramebuffers(1, [framebuffer])
        GL.glDeleteTextures(1, [texture])
        GL.glDeleteProgram(program)
    assert drawn.tolist() == np.float32([getattr(earth, name) for name in NAMES]).tolist()
    # The derived values describe the same ellipsoid: b^2 = a^2 (1 - e^2), and stretching b gives a.
    a, e, b = earth.EARTH_RADIUS, earth.EARTH_ECCENTRICITY, earth.EARTH_POLAR_RADIUS
    assert b * b == pytest.approx(a * a * (1.0 - e * e), rel=1e-15)
    assert b * earth.EARTH_POLAR_STRETCH == pytest.approx(a, rel=1e-15)
