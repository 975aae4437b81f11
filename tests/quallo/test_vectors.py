"""Vectors against numpy: double vectors in float64, float vectors in float32."""
import numpy as np
import pytest

from quallo.matrix4 import Matrix4
from quallo.vector2 import Vector2
from quallo.vector2f import Vector2f
from quallo.vector3 import Vector3
from quallo.vector3f import Vector3f
from quallo.vector4 import Vector4
from quallo.vector4f import Vector4f

pytestmark = pytest.mark.no_gl

# (class, its float class or None, dtype, sample a, sample b)
KINDS = [
    (Vector2, Vector2f, np.float64, (1.5, -2.25), (0.1, 7.0)),
    (Vector3, Vector3f, np.float64, (1.5, -2.25, 3.0), (0.1, 7.0, -6378.137)),
    (Vector4, Vector4f, np.float64, (1.5, -2.25, 3.0, 0.5), (0.1, 7.0, -6378.137, 2.0)),
    (Vector2f, None, np.float32, (1.5, -2.25), (0.1, 7.0)),
    (Vector3f, None, np.float32, (1.5, -2.25, 3.0), (0.1, 7.0, -6378.137)),
    (Vector4f, None, np.float32, (1.5, -2.25, 3.0, 0.5), (0.1, 7.0, -6378.137, 2.0)),
]
IDS = [kind[0].__name__ for kind in KINDS]


def vector_names(vector):
    return [name for name in "xyzw" if hasattr(vector, name)]


def components(vector):
    return [getattr(vector, name) for name in vector_names(vector)]


@pytest.mark.parametrize("cls, float_cls, dtype, a, b", KINDS, ids=IDS)
def test_operations_match_numpy(cls, float_cls, dtype, a, b):
    va, vb = cls(*a), cls(*b)
    na, nb = np.array(a, dtype), np.array(b, dtype)
    # Single roundings are exact; the sums of products may round in another order.
    assert components(va) == na.tolist()
    assert components(va.add(vb)) == (na + nb).tolist()
    assert components(va.subtract(vb)) == (na - nb).tolist()
    assert components(va.multiply(-0.3)) == (na * dtype(-0.3)).tolist()
    tolerance = 1e-15 if dtype is np.float64 else 1e-6
    assert va.dot(vb) == pytest.approx(float(np.dot(na, nb)), rel=tolerance)
    assert va.magnitude() == pytest.approx(float(np.linalg.norm(na)), rel=tolerance)
    unit = va.normalize()
    assert components(unit) == pytest.approx((na / np.linalg.norm(na)).tolist(), rel=tolerance)
    assert unit.magnitude() == pytest.approx(1.0, rel=tolerance)
    if len(a) == 3:
        assert components(va.cross(vb)) == pytest.approx(np.cross(na, nb).tolist(), rel=tolerance)
    if float_cls is not None:
        converted = va.to_float()
        assert type(converted) is float_cls
        assert components(converted) == na.astype(np.float32).tolist()
    # Operations build new vectors and leave their operands alone.
    assert components(va) == na.tolist() and components(vb) == nb.tolist()


@pytest.mark.parametrize("cls, float_cls, dtype, a, b", KINDS, ids=IDS)
def test_errors(cls, float_cls, dtype, a, b):
    with pytest.raises(ZeroDivisionError, match="zero-length"):
        cls().normalize()
    other = float_cls() if float_cls is not None else Vector3(1, 2, 3)
    for method in ("add", "subtract", "dot"):
        wrong_class = "Argument 'other' has incorrect type \\(expected quallo.*%s, got quallo.*%s\\)" % (
            cls.__name__, type(other).__name__)
        with pytest.raises(TypeError, match=wrong_class):
            getattr(cls(*a), method)(other)
        with pytest.raises(TypeError, match="got NoneType"):
            getattr(cls(*a), method)(None)
    with pytest.raises(TypeError):
        cls(*a).multiply("2")
    with pytest.raises(TypeError):
        cls("1")
    with pytest.raises(TypeError):
        cls(*(a + (1.0, 2.0, 3.0)))


@pytest.mark.parametrize("cls", [Vector2, Vector3, Vector4, Vector2f, Vector3f, Vector4f])
def test_components_default_to_zero_and_are_assignable_not_deletable(cls):
    vector = cls()
    names = vector_names(vector)
    assert components(vector) == [0.0] * len(names)
    for i, name in enumerate(names):
        setattr(vector, name, 0.1 * (i + 1))
    expected = np.array([0.1 * (i + 1) for i in range(len(names))])
    if cls.__name__.endswith("f"):
        expected = expected.astype(np.float32)  # the packed payload rounds to 32-bit floats
    assert components(vector) == expected.tolist()
    with pytest.raises(TypeError):
        setattr(vector, names[0], "x")
    with pytest.raises(NotImplementedError, match="__del__"):
        delattr(vector, names[0])


def test_float_vectors_round_every_value_to_32_bits():
    vector = Vector3f(1.0 / 3.0, 16777217.0, 1e-50)
    assert [vector.x, vector.y, vector.z] == [float(np.float32(1.0 / 3.0)), 16777216.0, 0.0]
    # Magnitude and normalize work in double, so float components near the float limit do not overflow.
    big = Vector3f(3e38, 3e38, 0.0)
    assert big.normalize().x == pytest.approx(2 ** -0.5, rel=1e-7)


def test_vector4_multiply_matrix_is_matrix_times_column_vector():
    rng = np.random.default_rng(3)
    rows = rng.normal(size=(4, 4))
    v = rng.normal(size=4)
    result = Vector4(*v).multiply_matrix(Matrix4.from_rows(rows.tolist()))
    assert components(result) == pytest.approx((rows @ v).tolist(), rel=1e-14)
    with pytest.raises(TypeError, match="Argument 'matrix' has incorrect type"):
        Vector4().multiply_matrix(None)


def test_repr_shows_the_values():
    assert repr(Vector3(1, 2.5, -3)) == "Vector3(1.0, 2.5, -3.0)"
    assert repr(Vector2f(0.5, 2)) == "Vector2f(0.5, 2.0)"
