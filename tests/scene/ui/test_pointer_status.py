"""The pointer snapshot converts each argument once, keeps it unchanged and refuses what it cannot hold."""
import pickle

import pytest

from velk.scene.ui.pointer_status import PointerStatus

pytestmark = pytest.mark.no_gl

FIELDS = ("left_pressed", "middle_pressed", "right_pressed", "x", "y", "dx", "dy", "wheel")


def values(status):
    return tuple(getattr(status, name) for name in FIELDS)


def test_fields_read_back_converted():
    status = PointerStatus(1, 0, None, 10, 20, -3, 4, 1.5)
    assert values(status) == (True, False, False, 10, 20, -3, 4, 1.5)
    assert all(type(flag) is bool for flag in values(status)[:3])
    by_name = PointerStatus(wheel=1.5, dy=4, dx=-3, y=20, x=10, right_pressed=None, middle_pressed=0,
                            left_pressed=1)
    assert values(by_name) == values(status)
    # Flags go through the truth test of any object.
    assert values(PointerStatus([0], "", 2.5, 0, 0, 0, 0, 0))[:3] == (True, False, True)


@pytest.mark.parametrize("given, stored", [
    (3.9, 3), (-3.9, -3), (-2147483648, -2147483648), (2147483647, 2147483647), (True, 1),
])
def test_coordinates_are_32_bit_integers_truncated_toward_zero(given, stored):
    status = PointerStatus(0, 0, 0, given, given, given, given, 0)
    assert (status.x, status.y, status.dx, status.dy) == (stored,) * 4


@pytest.mark.parametrize("given, stored", [(0.1, 0.10000000149011612), (3, 3.0), (-1e-3, -0.0010000000474974513)])
def test_wheel_is_stored_in_single_precision(given, stored):
    wheel = PointerStatus(0, 0, 0, 0, 0, 0, 0, given).wheel
    assert wheel == stored and type(wheel) is float


class BadTruth:
    def __bool__(self):
        raise ZeroDivisionError("no truth here")


@pytest.mark.parametrize("arguments, error, message", [
    ((0, 0, 0, 2147483648, 0, 0, 0, 0), OverflowError, None),
    ((0, 0, 0, 0, 0, 0, -2147483649, 0), OverflowError, None),
    ((0, 0, 0, "1", 0, 0, 0, 0), TypeError, "an integer is required"),
    ((0, 0, 0, 0, None, 0, 0, 0), TypeError, "an integer is required"),
    ((0, 0, 0, 0, 0, 0, 0, "0.5"), TypeError, None),
    ((0, 0, 0, 0, 0, 0, 0, None), TypeError, None),
    ((BadTruth(), 0, 0, 0, 0, 0, 0, 0), ZeroDivisionError, "no truth here"),
    ((0, 0, 0, 0, 0, 0, 0), TypeError, "8"),
    ((0, 0, 0, 0, 0, 0, 0, 0, 0), TypeError, "8"),
])
def test_arguments_that_cannot_be_converted_raise(arguments, error, message):
    with pytest.raises(error, match=message):
        PointerStatus(*arguments)


def test_unknown_or_repeated_keywords_raise():
    with pytest.raises(TypeError):
        PointerStatus(0, 0, 0, 0, 0, 0, 0, 0, z=1)
    with pytest.raises(TypeError):
        PointerStatus(0, 0, 0, 0, 0, 0, 0, 0, x=1)


def test_record_is_read_only_and_cannot_be_pickled():
    status = PointerStatus(1, 1, 1, 1, 1, 1, 1, 1)
    for name in FIELDS:
        with pytest.raises(AttributeError):
            setattr(status, name, 0)
    assert values(status) == (True, True, True, 1, 1, 1, 1, 1.0)
    with pytest.raises(TypeError):
        pickle.dumps(status)
