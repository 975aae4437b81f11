"""Quaternions and transforms against Rodrigues' rotation formula and numpy matrix products."""
import math
import pickle

import numpy as np
import pytest

from quallo.matrix4 import Matrix4
from quallo.quaternion import Quaternion
from quallo.quaternionf import Quaternionf
from quallo.transform import Transform
from quallo.vector3 import Vector3

pytestmark = pytest.mark.no_gl


def as_array(matrix):
    return np.array(matrix.to_list()).reshape(4, 4).T


def xyz(vector):
    return [vector.x, vector.y, vector.z]


def rodrigues(axis, angle):
    k = np.asarray(axis, float) / np.linalg.norm(axis)
    cross = np.array([[0, -k[2], k[1]], [k[2], 0, -k[0]], [-k[1], k[0], 0]])
    return np.eye(3) * math.cos(angle) + math.sin(angle) * cross + (1 - math.cos(angle)) * np.outer(k, k)


AXES_AND_ANGLES = [
    ((0, 0, 1), math.pi / 2),
    ((1, 0, 0), -0.3),
    ((3, -4, 12), 2.5),
    ((0.2, 1, -0.1), math.pi),
    ((1, 1, 1), 0.0),
]


@pytest.mark.parametrize("axis, angle", AXES_AND_ANGLES)
def test_axis_angle_rotation_matches_rodrigues(axis, angle):
    rotation = Quaternion.from_axis_angle(Vector3(*axis), angle)
    expected = rodrigues(axis, angle)
    assert as_array(rotation.to_matrix())[:3, :3] == pytest.approx(expected, abs=1e-15)
    assert as_array(rotation.to_matrix())[3].tolist() == [0, 0, 0, 1]
    assert as_array(rotation.to_matrix())[:3, 3].tolist() == [0, 0, 0]
    v = np.array([0.3, -7.0, 2.0])
    assert xyz(rotation.rotate(Vector3(*v))) == pytest.approx((expected @ v).tolist(), abs=1e-14)
    assert xyz(rotation.conjugate().rotate(rotation.rotate(Vector3(*v)))) == pytest.approx(v.tolist())


def test_counter_clockwise_about_z_takes_x_to_y():
    quarter = Quaternion.from_axis_angle(Vector3(0, 0, 5), math.pi / 2)
    assert xyz(quarter.rotate(Vector3(1, 0, 0))) == pytest.approx([0, 1, 0], abs=1e-15)


def test_multiply_composes_like_matrices():
    first = Quaternion.from_axis_angle(Vector3(1, 2, 3), 0.8)
    second = Quaternion.from_axis_angle(Vector3(-1, 0, 2), 1.9)
    both = second.multiply(first)  # first, then second
    assert as_array(both.to_matrix()) == pytest.approx(
        as_array(second.to_matrix().multiply(first.to_matrix())), abs=1e-14)
    v = Vector3(0.5, -1, 4)
    assert xyz(both.rotate(v)) == pytest.approx(xyz(second.rotate(first.rotate(v))), abs=1e-14)
    # Hamilton's rules: i j = k, j i = -k.
    i, j = Quaternion(1, 0, 0, 0), Quaternion(0, 1, 0, 0)
    k = i.multiply(j)
    assert [k.x, k.y, k.z, k.w] == [0, 0, 1, 0]
    minus_k = j.multiply(i)
    assert [minus_k.x, minus_k.y, minus_k.z, minus_k.w] == [0, 0, -1, 0]


def test_non_unit_quaternions_still_rotate_without_scaling():
    unit = Quaternion.from_axis_angle(Vector3(2, 1, 0), 1.2)
    drifted = Quaternion(unit.x * 3, unit.y * 3, unit.z * 3, unit.w * 3)
    assert as_array(drifted.to_matrix()) == pytest.approx(as_array(unit.to_matrix()), abs=1e-15)
    assert xyz(drifted.rotate(Vector3(1, 2, 3))) == pytest.approx(xyz(unit.rotate(Vector3(1, 2, 3))))
    normal = drifted.normalize()
    assert [normal.x, normal.y, normal.z, normal.w] == pytest.approx([unit.x, unit.y, unit.z, unit.w])


def test_quaternion_errors():
    zero = Quaternion(0, 0, 0, 0)
    for operation in (zero.normalize, zero.to_matrix, lambda: zero.rotate(Vector3(1, 0, 0))):
        with pytest.raises(ZeroDivisionError, match="zero quaternion"):
            operation()
    with pytest.raises(ZeroDivisionError):
        Quaternion.from_axis_angle(Vector3(), 1.0)
    with pytest.raises(TypeError, match="Argument 'other' has incorrect type"):
        Quaternion().multiply(None)
    with pytest.raises(TypeError, match="Argument 'vector' has incorrect type"):
        Quaternion().rotate(Quaternion())


def test_quaternion_default_is_the_identity_and_float_form_rounds():
    identity = Quaternion()
    assert [identity.x, identity.y, identity.z, identity.w] == [0, 0, 0, 1]
    assert as_array(identity.to_matrix()).tolist() == np.eye(4).tolist()
    q = Quaternion(0.1, 0.2, 0.3, 0.4).to_float()
    assert type(q) is Quaternionf
    assert [q.x, q.y, q.z, q.w] == np.float32([0.1, 0.2, 0.3, 0.4]).tolist()
    assert [Quaternionf().x, Quaternionf().w] == [0.0, 1.0]


def test_float_quaternion_multiply_and_normalize():
    a, b = Quaternion(0.1, -0.5, 0.3, 0.8), Quaternion(0.7, 0.2, -0.1, 0.4)
    product, expected = a.to_float().multiply(b.to_float()), a.multiply(b)
    assert [product.x, product.y, product.z, product.w] == \
        pytest.approx([expected.x, expected.y, expected.z, expected.w], rel=1e-6)
    unit = Quaternionf(0, 3, 0, 4).normalize()
    assert [unit.x, unit.y, unit.z, unit.w] == pytest.approx([0, 0.6, 0, 0.8], rel=1e-7)
    with pytest.raises(ZeroDivisionError):
        Quaternionf(0, 0, 0, 0).normalize()
    with pytest.raises(TypeError, match="Argument 'other' has incorrect type"):
        Quaternionf().multiply(Quaternion())


def test_world_matrix_is_translation_times_rotation_times_scale():
    position, scale = Vector3(42164.0, -6378.137, 12.5), Vector3(2.0, 0.5, -3.0)
    rotation = Quaternion.from_axis_angle(Vector3(1, 1, 0), 0.9)
    transform = Transform(position, rotation, scale)
    t, r = np.eye(4), np.eye(4)
    t[:3, 3] = xyz(position)
    r[:3, :3] = rodrigues((1, 1, 0), 0.9)
    s = np.diag(xyz(scale) + [1.0])
    world = transform.world_matrix
    assert isinstance(world, Matrix4)
    assert as_array(world) == pytest.approx(t @ r @ s, rel=1e-14, abs=1e-14)
    assert as_array(transform.get_world_matrix()).tolist() == as_array(world).tolist()
    assert transform.world_matrix is not world  # a new matrix each time
    # A point in the object's frame: scaled, rotated, then moved.
    local = Vector3(1, 2, 3)
    placed = world.transform_point(local)
    expected = np.array(xyz(position)) + rodrigues((1, 1, 0), 0.9) @ (np.array(xyz(local)) * xyz(scale))
    assert xyz(placed) == pytest.approx(expected.tolist(), rel=1e-14)


def test_transform_holds_its_objects_and_follows_their_changes():
    transform = Transform()
    assert xyz(transform.position) == [0, 0, 0] and xyz(transform.scale) == [1, 1, 1]
    assert [transform.rotation.x, transform.rotation.w] == [0, 1]
    assert as_array(transform.world_matrix).tolist() == np.eye(4).tolist()
    position = Vector3(1, 2, 3)
    transform.position = position
    assert transform.position is position and transform.world_position is position
    position.x = 10.0
    assert transform.world_matrix.get(0, 3) == 10.0
    rotation = Quaternion.from_axis_angle(Vector3(0, 0, 1), 0.5)
    transform.rotation = rotation
    assert transform.rotation is rotation
    transform.scale = Vector3(4, 4, 4)
    assert transform.world_matrix.get(2, 2) == pytest.approx(4.0)


class SkipsBaseInit(Transform):
    def __init__(self):
        pass


@pytest.mark.parametrize("make", [lambda: Transform.__new__(Transform), SkipsBaseInit],
                         ids=["__new__ alone", "subclass skipping __init__"])
def test_a_transform_made_without_its_init_is_the_identity(make):
    transform = make()
    assert as_array(transform.world_matrix).tolist() == np.eye(4).tolist()
    assert xyz(transform.world_position) == [0, 0, 0] and xyz(transform.scale) == [1, 1, 1]


@pytest.mark.parametrize("name, wrong", [
    ("position", Quaternion()), ("rotation", Vector3()), ("scale", 1.0),
    ("position", None), ("rotation", None), ("scale", None),
])
def test_transform_properties_refuse_other_classes_and_deletion(name, wrong):
    transform = Transform()
    with pytest.raises(TypeError, match="Cannot convert"):
        setattr(transform, name, wrong)
    with pytest.raises(NotImplementedError, match="__del__"):
        delattr(transform, name)
    with pytest.raises(AttributeError):
        transform.world_matrix = Matrix4()
    if wrong is not None:  # None in the constructor stands for the default
        with pytest.raises(TypeError, match="Cannot convert"):
            Transform(**{name: wrong})


def test_transform_pickles_with_its_parts():
    rotation = Quaternion.from_axis_angle(Vector3(0, 1, 0), 0.4)
    transform = Transform(Vector3(1, 2, 3), rotation, Vector3(2, 2, 2))
    copy = pickle.loads(pickle.dumps(transform))
    assert copy.world_matrix.to_list() == transform.world_matrix.to_list()
