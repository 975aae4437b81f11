"""Matrix4 and Matrix4f against numpy and the OpenGL reference formulas."""
import math

import numpy as np
import pytest

from quallo.matrix4 import Matrix4
from quallo.matrix4f import Matrix4f
from quallo.quaternion import Quaternion
from quallo.vector3 import Vector3

pytestmark = pytest.mark.no_gl


def as_array(matrix):
    """The matrix as numpy reads it, rows first (storage is column-major)."""
    return np.array(matrix.to_list()).reshape(4, 4).T


@pytest.fixture
def rng():
    return np.random.default_rng(11)


def test_identity_storage_order_and_element_access():
    assert as_array(Matrix4()).tolist() == np.eye(4).tolist()
    assert as_array(Matrix4f()).tolist() == np.eye(4).tolist()
    rows = np.arange(16.0).reshape(4, 4)
    matrix = Matrix4.from_rows(rows.tolist())
    assert matrix.to_list() == rows.T.ravel().tolist()  # column after column
    assert Matrix4.from_list(matrix.to_list()).to_list() == matrix.to_list()
    assert matrix.get(1, 3) == 7.0
    matrix.set(3, 0, -1.5)
    assert matrix.to_list()[3] == -1.5
    floats = matrix.to_float()
    assert floats.get(1, 3) == 7.0 and floats.get(3, 0) == -1.5
    floats.set(0, 1, 0.1)
    assert floats.get(0, 1) == np.float32(0.1)


@pytest.mark.parametrize("cls", [Matrix4, Matrix4f])
def test_element_access_and_builders_refuse_bad_input(cls):
    with pytest.raises(IndexError, match="out of range"):
        cls().get(4, 0)
    with pytest.raises(IndexError):
        cls().set(0, -1, 1.0)
    with pytest.raises(ValueError, match="16 values"):
        cls.from_list([1.0] * 15)
    with pytest.raises(TypeError):
        cls.from_list(["a"] * 16)
    with pytest.raises(TypeError, match="Argument 'other' has incorrect type"):
        cls().multiply(None)
    with pytest.raises(ValueError, match="four rows"):
        Matrix4.from_rows([[1, 2, 3, 4]] * 3)


def test_multiply_transpose_inverse_match_numpy(rng):
    a, b = rng.normal(size=(4, 4)), rng.normal(size=(4, 4))
    ma, mb = Matrix4.from_rows(a.tolist()), Matrix4.from_rows(b.tolist())
    assert as_array(ma.multiply(mb)) == pytest.approx(a @ b, rel=1e-13, abs=1e-14)
    assert as_array(ma.transpose()).tolist() == a.T.tolist()
    assert as_array(ma.inverse()) == pytest.approx(np.linalg.inv(a), rel=1e-10, abs=1e-12)
    assert as_array(ma.multiply(ma.inverse())) == pytest.approx(np.eye(4), abs=1e-12)
    # Float matrices compute the same in single precision.
    fa, fb = ma.to_float(), mb.to_float()
    expected = a.astype(np.float32) @ b.astype(np.float32)
    assert as_array(fa.multiply(fb)) == pytest.approx(expected, rel=1e-5, abs=1e-6)
    assert as_array(fa.transpose()).tolist() == a.T.astype(np.float32).tolist()
    assert as_array(fa).tolist() == a.astype(np.float32).tolist()


def test_inverse_of_a_far_placement_keeps_double_precision():
    placement = Matrix4.translation(Vector3(42164.0, -6378.137, 0.001)).multiply(
        Quaternion.from_axis_angle(Vector3(0, 1, 1), 1.1).to_matrix())
    point = Vector3(42164.5, -6378.0, 0.25)
    back = placement.inverse().transform_point(placement.transform_point(point))
    assert [back.x, back.y, back.z] == pytest.approx([point.x, point.y, point.z], abs=1e-10)


@pytest.mark.parametrize("rows", [
    np.zeros((4, 4)),
    np.diag([1.0, 1.0, 0.0, 1.0]),
    np.array([[1, 2, 3, 4], [2, 4, 6, 8], [0, 1, 0, 0], [0, 0, 0, 1]], float),
])
def test_inverse_of_a_singular_matrix_raises(rows):
    with pytest.raises(ValueError, match="singular"):
        Matrix4.from_rows(rows.tolist()).inverse()


def test_translation_scaling_and_transforming_points_and_directions():
    move = Matrix4.translation(Vector3(1, 2, 3))
    grow = Matrix4.scaling(Vector3(2, -1, 0.5))
    assert as_array(move).tolist() == [[1, 0, 0, 1], [0, 1, 0, 2], [0, 0, 1, 3], [0, 0, 0, 1]]
    assert as_array(grow).tolist() == np.diag([2, -1, 0.5, 1]).tolist()
    # move x grow: scale first, then move.
    point = move.multiply(grow).transform_point(Vector3(1, 1, 1))
    assert (point.x, point.y, point.z) == (3.0, 1.0, 3.5)
    direction = move.multiply(grow).transform_direction(Vector3(1, 1, 1))
    assert (direction.x, direction.y, direction.z) == (2.0, -1.0, 0.5)


def test_perspective_matches_the_opengl_formula_and_maps_near_and_far_to_clip_depth():
    fovy, aspect, near, far = math.radians(60.0), 16.0 / 9.0, 0.5, 1000.0
    f = 1.0 / math.tan(fovy / 2.0)
    expected = np.array([[f / aspect, 0, 0, 0],
                         [0, f, 0, 0],
                         [0, 0, (far + near) / (near - far), 2 * far * near / (near - far)],
                         [0, 0, -1, 0]])
    projection = Matrix4.perspective(fovy, aspect, near, far)
    assert as_array(projection) == pytest.approx(expected, rel=1e-15)
    for distance, depth in ((near, -1.0), (far, 1.0)):
        assert projection.transform_point(Vector3(0, 0, -distance)).z == pytest.approx(depth, abs=1e-12)
    # The top of the view cone at the near plane lands on the top clip edge.
    top = projection.transform_point(Vector3(0, near * math.tan(fovy / 2.0), -near))
    assert top.y == pytest.approx(1.0)


@pytest.mark.parametrize("arguments, message", [
    ((0.0, 1.0, 0.1, 10.0), "fovy"),
    ((math.pi, 1.0, 0.1, 10.0), "fovy"),
    ((1.0, 0.0, 0.1, 10.0), "aspect"),
    ((1.0, 1.0, 0.0, 10.0), "near < far"),
    ((1.0, 1.0, 10.0, 10.0), "near < far"),
    ((1.0, 1.0, math.nan, 10.0), "near < far"),
])
def test_perspective_refuses_degenerate_frusta(arguments, message):
    with pytest.raises(ValueError, match=message):
        Matrix4.perspective(*arguments)


def test_orthographic_maps_the_box_onto_the_clip_cube():
    box = Matrix4.orthographic(-2.0, 6.0, -1.0, 3.0, 0.5, 10.0)
    for corner, clip in (((-2.0, -1.0, -0.5), (-1, -1, -1)), ((6.0, 3.0, -10.0), (1, 1, 1))):
        point = box.transform_point(Vector3(*corner))
        assert (point.x, point.y, point.z) == pytest.approx(clip)
    with pytest.raises(ValueError, match="non-zero size"):
        Matrix4.orthographic(1.0, 1.0, 0.0, 1.0, 0.1, 1.0)


def test_look_at_matches_the_reference_construction():
    eye, target, up = np.array([3.0, -2.0, 7.0]), np.array([0.5, 1.0, -1.0]), np.array([0.0, 1.0, 0.2])
    forward = (target - eye) / np.linalg.norm(target - eye)
    side = np.cross(forward, up)
    side /= np.linalg.norm(side)
    true_up = np.cross(side, forward)
    rotation = np.eye(4)
    rotation[0, :3], rotation[1, :3], rotation[2, :3] = side, true_up, -forward
    translation = np.eye(4)
    translation[:3, 3] = -eye
    view = Matrix4.look_at(Vector3(*eye), Vector3(*target), Vector3(*up))
    assert as_array(view) == pytest.approx(rotation @ translation, abs=1e-14)
    # The eye goes to the origin and the target onto the -z axis in front of it.
    moved = view.transform_point(Vector3(*target))
    assert (moved.x, moved.y) == pytest.approx((0.0, 0.0), abs=1e-14)
    assert moved.z == pytest.approx(-np.linalg.norm(target - eye))


@pytest.mark.parametrize("eye, target, up, message", [
    ((1, 2, 3), (1, 2, 3), (0, 1, 0), "distinct"),
    ((0, 0, 0), (0, 5, 0), (0, 2, 0), "parallel"),
])
def test_look_at_refuses_degenerate_views(eye, target, up, message):
    with pytest.raises(ValueError, match=message):
        Matrix4.look_at(Vector3(*eye), Vector3(*target), Vector3(*up))


def test_rotation_builder_is_the_quaternion_matrix():
    rotation = Quaternion.from_axis_angle(Vector3(1, -2, 0.5), 2.0)
    assert Matrix4.rotation(rotation).to_list() == rotation.to_matrix().to_list()
    with pytest.raises(TypeError, match="Argument 'rotation' has incorrect type"):
        Matrix4.rotation(Vector3())


def test_transform_point_at_infinity_raises():
    with pytest.raises(ZeroDivisionError, match="infinity"):
        Matrix4.perspective(1.0, 1.0, 0.1, 10.0).transform_point(Vector3(1, 1, 0))


def test_to_float_rounds_each_element():
    values = np.linspace(-42164.123456789, 6378.137, 16)
    assert Matrix4.from_list(values).to_float().to_list() == values.astype(np.float32).tolist()
