"""The base camera record: defaults, the viewport property and the update hook."""
import pytest

from quallo.matrix4 import Matrix4
from quallo.rectanglef import Rectanglef
from quallo.vector3 import Vector3
from velk.opengl.camera import Camera

IDENTITY = Matrix4().to_list()


def test_a_new_camera_holds_the_defaults():
    viewport = Rectanglef(0, 0, 1, 1)
    camera = Camera(viewport=viewport)
    assert camera.viewport is viewport
    assert (camera.near, camera.logz_fcoef) == (-1.0, 2.0)
    assert (camera.eye.x, camera.eye.y, camera.eye.z) == (0.0, 0.0, 0.0)
    assert (camera.view_dir.x, camera.view_dir.y, camera.view_dir.z) == (0.0, 0.0, -1.0)
    matrices = [camera.view, camera.projection, camera.view_projection, camera.view_relative_eye]
    assert all(isinstance(m, Matrix4) and m.to_list() == IDENTITY for m in matrices)
    assert len({id(m) for m in matrices}) == 4
    assert camera.eye is camera.eye and camera.eye is not Camera(None).eye
    assert Camera(None).viewport is None


def test_update_is_a_hook_that_changes_nothing():
    camera = Camera(None)
    members = [camera.view, camera.projection, camera.eye, camera.view_dir]
    assert camera.update() is None
    assert all(now is before for now, before in zip([camera.view, camera.projection, camera.eye, camera.view_dir],
                                                    members))
    assert (camera.near, camera.logz_fcoef, camera.eye.z, camera.view_dir.z) == (-1.0, 2.0, 0.0, -1.0)
    assert Camera.update.__doc__ == "Camera.update(self) -> void"


def test_an_override_of_update_called_by_name_runs_and_raises():
    class Failing(Camera):
        def update(self):
            raise ValueError("no orbit")

    with pytest.raises(ValueError, match="no orbit"):
        Failing(None).update()


@pytest.mark.parametrize("arguments", [(), (None, None)])
def test_the_constructor_takes_exactly_one_argument(arguments):
    with pytest.raises(TypeError, match=r"__cinit__\(\) takes exactly 1 positional argument \(%d given\)"
                                        % len(arguments)):
        Camera(*arguments)


def test_viewport_accepts_only_rectangles_or_none():
    viewport = Rectanglef(0, 0, 4, 3)
    camera = Camera(viewport)
    with pytest.raises(TypeError, match="^Cannot convert tuple to quallo.rectanglef.Rectanglef$"):
        camera.viewport = (0, 0, 4, 3)
    assert camera.viewport is viewport
    with pytest.raises(TypeError, match="^Cannot convert int to quallo.rectanglef.Rectanglef$"):
        Camera(3)
    camera.viewport = None
    assert camera.viewport is None
    with pytest.raises(NotImplementedError, match="__del__"):
        del camera.viewport


@pytest.mark.parametrize("name", ["view", "projection", "view_projection", "view_relative_eye", "eye",
                                  "view_dir", "near", "logz_fcoef"])
def test_other_members_are_read_only(name):
    with pytest.raises(AttributeError):
        setattr(Camera(None), name, Vector3())
