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
        HeadlessContext(9, 9)
    # The failed context, now gone, must not have taken the current one with it.
    assert GL.glGetString(GL.GL_VERSION) is not None
    assert GL.glGetIntegerv(GL.GL_MAJOR_VERSION) >= 3
