from OpenGL import GL

from tests.gl_drawing import RenderTarget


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


import math

import numpy as np
import pytest

from quallo.rectanglef import Rectanglef
from quallo.vector3 import Vector3
from quallo.vector4 import Vector4
from velk.host import OrbitCamera


def matrix(m):
    return np.array(m.to_list()).reshape(4, 4).T


@pytest.fixture
def camera():
    camera = OrbitCamera(Rectanglef(0, 0, 800, 400))
    camera.target = Vector3(100.0, -50.0, 10.0)
    camera.distance = 42164.0
    camera.azimuth = 0.7
    camera.elevation = -0.4
    camera.near_plane = 10.0
    camera.far_plane = 1.0e6
    camera.update()
    return camera


def test_orbit_camera_places_the_eye_on_its_orbit_looking_at_the_target(camera):
    eye = np.array([camera.eye.x, camera.eye.y, camera.eye.z])
    target = np.array([100.0, -50.0, 10.0])
    assert np.linalg.norm(eye - target) == pytest.approx(42164.0)
    assert (eye - target)[2] == pytest.approx(42164.0 * math.sin(-0.4))
    direction = np.array([camera.view_dir.x, camera.view_dir.y, camera.view_dir.z])
    assert direction == pytest.approx((target - eye) / np.linalg.norm(target - eye))
    assert camera.compute_depth(Vector3(*target)) == pytest.approx(42164.0)
    assert camera.near == 10.0
    assert camera.logz_fcoef == pytest.approx(2.0 / math.log2(1.0e6 + 1.0))


def test_orbit_camera_matrices_project_the_target_to_the_centre(camera):
    view, projection = matrix(camera.view), matrix(camera.projection)
    assert matrix(camera.view_projection) == pytest.approx(projection @ view)
    clip = camera.view_projection.transform_point(camera.target)
    assert (clip.x, clip.y) == pytest.approx((0.0, 0.0), abs=1e-9)
    # The eye-relative view only rotates: the shaders subtract the eye themselves.
    relative = matrix(camera.view_relative_eye)
    assert relative[:3, :3] == pytest.approx(view[:3, :3])
    assert relative[:3, 3] == pytest.approx([0.0, 0.0, 0.0])
    # The viewport's aspect ratio widens the horizontal field.
    assert projection[1, 1] / projection[0, 0] == pytest.approx(2.0)
    corner = Vector4(0, 0, 0, 1).multiply_matrix(camera.view_relative_eye)
    assert (corner.x, corner.y, corner.z) == (0.0, 0.0, 0.0)


@pytest.mark.parametrize("name, value", [
    ("distance", 0.0), ("distance", -1.0), ("fov_y", 0.0), ("fov_y", math.pi),
    ("near_plane", 0.0), ("near_plane", 2.0e6), ("far_plane", 0.5), ("distance", float("nan")),
])
def test_orbit_camera_refuses_an_impossible_orbit_as_it_is_set(name, value):
    camera = OrbitCamera(Rectanglef(0, 0, 10, 10))
    before = getattr(camera, name)
    with pytest.raises(ValueError):
        setattr(camera, name, value)
    assert getattr(camera, name) == before


def test_orbit_camera_target_must_be_a_vector():
    with pytest.raises(TypeError):
        OrbitCamera(None).target = None


def test_a_context_that_cannot_be_made_raises_and_leaves_the_current_one(gl_context):
    from velk.host import GlContextError, HeadlessContext
    with pytest.raises(GlContextError, match="cannot create an OpenGL 9.9 compatibility context"):
        HeadlessContext(major=9, minor=9)
    # The failed context, now gone, must not have taken the current one with it.
    assert GL.glGetString(GL.GL_VERSION) is not None
    assert GL.glGetIntegerv(GL.GL_MAJOR_VERSION) >= 3


def test_a_sized_context_draws_its_default_framebuffer_and_reads_it_back(window_context):
    width, height = window_context.width, window_context.height
    assert GL.glCheckFramebufferStatus(GL.GL_FRAMEBUFFER) == GL.GL_FRAMEBUFFER_COMPLETE
    assert list(GL.glGetIntegerv(GL.GL_VIEWPORT)) == [0, 0, width, height]
    assert GL.glGetIntegerv(GL.GL_DEPTH_BITS) >= 24 and GL.glGetIntegerv(GL.GL_STENCIL_BITS) >= 8
    GL.glClearColor(0.0, 0.0, 1.0, 1.0)
    GL.glClear(GL.GL_COLOR_BUFFER_BIT)
    GL.glEnable(GL.GL_SCISSOR_TEST)
    GL.glScissor(0, 0, 10, 5)        # the bottom-left corner
    GL.glClearColor(1.0, 0.0, 0.0, 1.0)
    GL.glClear(GL.GL_COLOR_BUFFER_BIT)
    GL.glDisable(GL.GL_SCISSOR_TEST)
    target = RenderTarget(4, 4)
    try:
        with target:                  # a bound framebuffer object and a pack alignment of 4 stay put
            GL.glPixelStorei(GL.GL_PACK_ALIGNMENT, 8)
            pixels = np.frombuffer(window_context.read_pixels(), np.uint8).reshape(height, width, 4)
            assert GL.glGetIntegerv(GL.GL_READ_FRAMEBUFFER_BINDING) == target.framebuffer
            assert GL.glGetIntegerv(GL.GL_PACK_ALIGNMENT) == 8
            GL.glPixelStorei(GL.GL_PACK_ALIGNMENT, 4)
    finally:
        target.release()
    assert pixels[0, 0].tolist() == [255, 0, 0, 255] and pixels[4, 9].tolist() == [255, 0, 0, 255]
    assert pixels[5, 0].tolist() == [0, 0, 255, 255] and pixels[0, 10].tolist() == [0, 0, 255, 255]
    assert pixels[-1, -1].tolist() == [0, 0, 255, 255]


def test_a_default_framebuffer_is_read_only_while_its_context_is_current(window_context, gl_context):
    from velk.host import GlContextError
    gl_context.make_current()
    try:
        with pytest.raises(GlContextError, match="make_current"):
            window_context.read_pixels()
    finally:
        window_context.make_current()
    assert len(window_context.read_pixels()) == window_context.width * window_context.height * 4


def test_contexts_are_surfaceless_unless_given_a_size(gl_context):
    from velk.host import HeadlessContext
    assert (gl_context.width, gl_context.height) == (0, 0)
    assert GL.glCheckFramebufferStatus(GL.GL_FRAMEBUFFER) == GL.GL_FRAMEBUFFER_UNDEFINED
    with pytest.raises(ValueError, match="surfaceless"):
        gl_context.read_pixels()
    for width, height in ((-1, 4), (4, 0), (0, 4), (4, -2)):
        with pytest.raises(ValueError):
            HeadlessContext(width, height)
