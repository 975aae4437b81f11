from OpenGL import GL

from tests.gltools import RenderTarget


def test_context_is_a_compatibility_profile_of_at_least_3_3(gl_context):
    major, minor = GL.glGetIntegerv(GL.GL_MAJOR_VERSION), GL.glGetIntegerv(GL.GL_MINOR_VERSION)
    assert (major, minor) >= (3, 3)
    assert "Compatibility" in gl_context.version
    # A compatibility context still has the attribute stack the render targets rely on.
    GL.glPushAttrib(GL.GL_VIEWPORT_BIT)
    GL.glPopAttrib()


def test_context_clears_and_reads_back_pixels(gl_context):
    target = RenderTarget(8, 4)
    try:
        with target:
            GL.glClearColor(0.0, 1.0, 0.0, 1.0)
            GL.glClear(GL.GL_COLOR_BUFFER_BIT)
        pixels = target.pixels()
        assert pixels.shape == (4, 8, 4)
        assert (pixels == [0, 255, 0, 255]).all()
    finally:
        target.release()
