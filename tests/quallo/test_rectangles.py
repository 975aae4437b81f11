"""Rectangles: 32-bit int and float fields with the interpreter's number conversions."""
import numpy as np
import pytest

from quallo.rectanglef import Rectanglef
from quallo.rectanglei import Rectanglei

pytestmark = pytest.mark.no_gl

FIELDS = ("x", "y", "width", "height")


def values(rectangle):
    return [getattr(rectangle, name) for name in FIELDS]


class Index:
    def __index__(self):
        return 7

    def __int__(self):
        return 7


def test_defaults_and_arguments_by_position_or_keyword():
    assert values(Rectanglei()) == [0, 0, 0, 0] and values(Rectanglef()) == [0.0] * 4
    assert values(Rectanglei(1, -2, width=640, height=480)) == [1, -2, 640, 480]
    assert values(Rectanglef(0.5, 1, height=3, width=2)) == [0.5, 1.0, 2.0, 3.0]
    assert repr(Rectanglei(1, 2, 3, 4)) == "Rectanglei(1, 2, 3, 4)"


@pytest.mark.parametrize("given, stored", [
    (2147483647, 2147483647),
    (-2147483648, -2147483648),
    (True, 1),
    (Index(), 7),
    (3.9, 3),  # truncated toward zero
    (-3.9, -3),
])
def test_int_rectangle_converts_to_32_bit_ints(given, stored):
    rectangle = Rectanglei(given, 0, 0, 0)
    rectangle.height = given
    assert rectangle.x == stored and rectangle.height == stored
    assert type(rectangle.x) is int


@pytest.mark.parametrize("given, error", [
    (2147483648, OverflowError),
    (-2147483649, OverflowError),
    (2 ** 70, OverflowError),
    ("1", TypeError),
    (None, TypeError),
])
def test_int_rectangle_refuses_what_does_not_fit(given, error):
    with pytest.raises(error):
        Rectanglei(0, 0, given, 0)
    rectangle = Rectanglei(1, 2, 3, 4)
    with pytest.raises(error):
        rectangle.width = given
    assert values(rectangle) == [1, 2, 3, 4]


@pytest.mark.parametrize("given", [0.1, 1e-50, 16777217, 1e39, -1e39, float("nan")])
def test_float_rectangle_rounds_to_32_bit_floats(given):
    with np.errstate(over="ignore"):
        expected = float(np.float32(given))
    rectangle = Rectanglef(given, 0, 0, given)
    rectangle.width = given
    for stored in (rectangle.x, rectangle.width, rectangle.height):
        assert stored == expected or (np.isnan(expected) and np.isnan(stored))


def test_float_rectangle_refuses_non_numbers_and_deletion():
    rectangle = Rectanglef(1, 2, 3, 4)
    for wrong in ("1.0", None, Rectanglei()):
        with pytest.raises(TypeError):
            rectangle.width = wrong
    with pytest.raises(NotImplementedError, match="__del__"):
        del rectangle.width
    with pytest.raises(TypeError):
        Rectanglef(1, 2, 3, 4, 5)
    assert values(rectangle) == [1, 2, 3, 4]
