"""The window base class: its rectangle, its place in the z order and the defaults of its operations."""
import pickle

import pytest

from quallo.rectanglef import Rectanglef
from velk.scene.ui.pointer_status import PointerStatus
from velk.scene.ui.window import Window

pytestmark = pytest.mark.no_gl

POINTER = PointerStatus(1, 0, 0, 5, 5, 0, 0, 0)


def rectangle_of(window):
    r = window.rectangle
    return (r.x, r.y, r.width, r.height)


def test_rectangle_is_empty_by_default_and_held_as_given():
    assert rectangle_of(Window()) == (0, 0, 0, 0)
    rectangle = Rectanglef(10, 20, 30, 40)
    window = Window(rectangle)
    assert window.rectangle is rectangle
    replacement = Rectanglef(1, 2, 3, 4)
    window.rectangle = replacement
    assert window.rectangle is replacement
    for wrong in (None, (1, 2, 3, 4)):
        with pytest.raises(TypeError):
            window.rectangle = wrong
    assert window.rectangle is replacement
    with pytest.raises(TypeError):
        Window((1, 2, 3, 4))


def test_z_order_and_pinning_are_32_bit_integers():
    window = Window()
    assert (window.z_order, window.z_pinned) == (0, 0)
    window.z_order, window.z_pinned = -7, True
    assert (window.z_order, window.z_pinned) == (-7, 1)
    with pytest.raises(OverflowError):
        window.z_order = 2 ** 31
    with pytest.raises(TypeError):
        window.z_pinned = None
    assert (window.z_order, window.z_pinned) == (-7, 1)


@pytest.mark.parametrize("x, y, inside", [
    (10, 20, True), (39.9, 59.9, True), (25, 40, True),
    (40, 30, False), (20, 60, False), (9.9, 30, False), (20, 19.9, False),
])
def test_contains_the_points_of_its_rectangle_right_and_bottom_edges_excluded(x, y, inside):
    assert Window(Rectanglef(10, 20, 30, 40)).contains_point(x, y) is inside
    assert Window().contains_point(0, 0) is False


def test_default_operations_do_nothing_but_remember_focus():
    window = Window(Rectanglef(0, 0, 10, 10))
    assert window.on_mouse_move(POINTER) == 0
    for call in (window.on_mouse_press, window.on_mouse_release, window.on_mouse_wheel):
        assert call(POINTER) is None
    assert window.draw_scene(object(), object()) is None
    assert window.draw_window(object(), object()) is None
    assert window.resize_application(Rectanglef(0, 0, 100, 100)) is None
    assert window.has_focus is False
    window.set_focus(1)
    assert window.has_focus is True
    window.set_focus(0)
    assert window.has_focus is False
    with pytest.raises(TypeError):
        window.on_mouse_press(None)


class Named(Window):
    """A subclass with a constructor of its own that never calls the base one."""

    def __init__(self, name):
        self.name = name


def test_subclasses_take_their_own_arguments_and_stay_whole():
    window = Named("inset")
    assert window.name == "inset" and rectangle_of(window) == (0, 0, 0, 0)
    assert window.contains_point(0, 0) is False
    assert "Named" in repr(window)


def test_windows_cannot_be_pickled():
    with pytest.raises(TypeError):
        pickle.dumps(Window())
