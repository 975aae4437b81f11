"""The double-single split, checked bit for bit against numpy's float32 rounding."""
import math

import numpy as np
import pytest

from quallo import ds_math
from quallo.ds_math import (DoubleSingle, Matrix4ds, Vector3ds, Vector4ds, to_double_single, to_matrix4ds,
                            to_vector3ds, to_vector4ds)
from quallo.matrix4 import Matrix4
from quallo.matrix4f import Matrix4f
from quallo.quaternion import Quaternion
from quallo.transform import Transform
from quallo.vector3 import Vector3
from quallo.vector3f import Vector3f
from quallo.vector4 import Vector4
from quallo.vector4f import Vector4f
from tests.cython_snippet import build_module

pytestmark = pytest.mark.no_gl

EARTH_RADIUS_KM = 6378.137
GEOSTATIONARY_KM = 42164.0

IMPORTER = """
from libc.string cimport memcpy
from quallo.ds_math cimport to_double_single3
from quallo.math_structs cimport double_single3, float4x4
from quallo.matrix4f cimport Matrix4f
from quallo.vector3 cimport Vector3
from quallo.vector4f cimport Vector4f

SIZES = {"double_single3": sizeof(double_single3), "float4x4": sizeof(float4x4)}

def split(Vector3 v):
    # None reaches the exported function unchecked, as from a vertex store.
    return to_double_single3(v)

def split_bytes(Vector3 v):
    cdef double_single3 record = to_double_single3(v)
    return (<char*>&record)[:sizeof(double_single3)]

def vector4f_payload(Vector4f v):
    return (<char*>v.data_ptr())[:16]

def matrix4f_struct(Matrix4f m):
    cdef float4x4 record = m.to_struct()
    return (<char*>&record)[:sizeof(float4x4)]

def add_through_table(Vector3 a, Vector3 b):
    return a.add(b)
"""


@pytest.fixture(scope="module")
def importer(tmp_path_factory):
    return build_module("ds_importer", IMPORTER, tmp_path_factory.mktemp("ds_importer"))


def expected_split(value):
    with np.errstate(over="ignore"):
        hi = np.float32(value)
    if not np.isfinite(hi):
        return hi, np.float32(0.0)
    return hi, np.float32(value - np.float64(hi))


def sample_values():
    rng = np.random.default_rng(20240611)
    fixed = [0.0, -0.0, 1.0, 1.0 / 3.0, -EARTH_RADIUS_KM, EARTH_RADIUS_KM, 6356.752314245, GEOSTATIONARY_KM,
             384400.123456789, 1e-3, 1.5e-45, 3.4028234663852886e38, 1e300, math.inf, -math.inf]
    scaled = rng.uniform(-1.0, 1.0, 24) * 10.0 ** rng.integers(-8, 9, 24)
    return fixed + scaled.tolist()


VALUES = sample_values()


def assert_split(value, hi, lo):
    expected_hi, expected_lo = expected_split(value)
    # Exact comparisons, and the sign of zero too: the shaders receive these very bits.
    assert np.float32(hi).tobytes() == expected_hi.tobytes(), value
    assert np.float32(lo).tobytes() == expected_lo.tobytes(), value


@pytest.mark.parametrize("value", VALUES)
def test_to_double_single_rounds_hi_and_the_rest_to_nearest_floats(value):
    result = to_double_single(value)
    assert isinstance(result, DoubleSingle)
    assert_split(value, result.hi, result.lo)


def test_every_form_splits_each_component_the_same_way(importer):
    # A sliding window puts every sample in every component.
    for x, y, z, w in (VALUES[i:i + 4] for i in range(len(VALUES) - 3)):
        for result, components in ((to_vector3ds(Vector3(x, y, z)), (x, y, z)),
                                   (to_vector4ds(Vector4(x, y, z, w)), (x, y, z, w))):
            for name, value in zip("xyzw", components):
                assert_split(value, getattr(result.hi, name), getattr(result.lo, name))
        record = importer.split(Vector3(x, y, z))
        for name, value in zip("xyz", (x, y, z)):
            assert_split(value, record["hi"][name], record["lo"][name])

    matrix = Matrix4.from_list(VALUES[:16])
    result = to_matrix4ds(matrix)
    for value, hi, lo in zip(VALUES[:16], result.hi.to_list(), result.lo.to_list()):
        assert_split(value, hi, lo)


def test_infinity_keeps_a_zero_rest_so_hi_plus_lo_is_not_nan():
    for value in (math.inf, -math.inf, 1e300):
        result = to_double_single(value)
        assert math.isinf(result.hi) and result.lo == 0.0
        assert math.isinf(np.float64(result.hi) + np.float64(result.lo))
    assert math.isnan(to_double_single(math.nan).hi)


@pytest.mark.parametrize("radius", [EARTH_RADIUS_KM, GEOSTATIONARY_KM])
def test_positions_at_earth_scale_keep_a_millimetre_where_floats_lose_metres(radius):
    rng = np.random.default_rng(7)
    directions = rng.normal(size=(2000, 3))
    points = directions / np.linalg.norm(directions, axis=1)[:, None] * radius
    points += rng.uniform(-1e-3, 1e-3, points.shape)  # off the exact float grid
    pair_error = float_error = 0.0
    for point in points:
        result = to_vector3ds(Vector3(*point))
        hi = np.array([result.hi.x, result.hi.y, result.hi.z], dtype=np.float64)
        lo = np.array([result.lo.x, result.lo.y, result.lo.z], dtype=np.float64)
        pair_error = max(pair_error, np.abs(hi + lo - point).max())
        float_error = max(float_error, np.abs(point.astype(np.float32).astype(np.float64) - point).max())
    assert pair_error < 1e-6  # kilometres: below a millimetre
    assert pair_error <= radius * 2.0 ** -46
    # A float alone is off by up to half a float step: about 0.24 m at the Earth's radius, 2 m at
    # geostationary height.
    assert float_error > radius * 2.0 ** -25


def test_world_matrix_split_hi_is_the_float_matrix_and_lo_carries_the_rest():
    transform = Transform(Vector3(GEOSTATIONARY_KM + 0.0001234, -EARTH_RADIUS_KM, 17.5),
                          Quaternion.from_axis_angle(Vector3(1, 2, 3), 0.7), Vector3(1.5, 2.0, 0.25))
    matrix = transform.world_matrix
    result = to_matrix4ds(matrix)
    assert isinstance(result.hi, Matrix4f) and isinstance(result.lo, Matrix4f)
    assert result.hi.to_list() == matrix.to_float().to_list()
    recombined = np.array(result.hi.to_list(), np.float64) + np.array(result.lo.to_list(), np.float64)
    assert np.abs(recombined - np.array(matrix.to_list())).max() < 1e-9
    assert recombined[12] != np.float32(matrix.to_list()[12])  # the float alone would not do


def test_to_double_single3_is_exported_and_takes_none_without_error(importer):
    signatures = ds_math.__pyx_capi__
    assert "double_single3" in str(signatures["to_double_single3"])
    assert "Vector3" in str(signatures["to_double_single3"])
    assert importer.SIZES == {"double_single3": 24, "float4x4": 64}
    zero = {"x": 0.0, "y": 0.0, "z": 0.0}
    assert importer.split(None) == {"hi": zero, "lo": zero}
    # hi then lo, three packed floats each.
    value = (GEOSTATIONARY_KM + 1e-4, -1.0 / 3.0, 0.5)
    parts = [expected_split(v) for v in value]
    expected = np.array([p[0] for p in parts] + [p[1] for p in parts], np.float32).tobytes()
    assert importer.split_bytes(Vector3(*value)) == expected


def test_float_payloads_read_at_c_level_are_the_packed_values(importer):
    assert importer.vector4f_payload(Vector4f(0.1, -2.0, 3.5, 1e-3)) == \
        np.array([0.1, -2.0, 3.5, 1e-3], np.float32).tobytes()
    values = np.arange(16, dtype=np.float64) * 1.1 + 0.3
    assert importer.matrix4f_struct(Matrix4f.from_list(values)) == values.astype(np.float32).tobytes()
    # Column after column: a translation sits in floats 12 to 14, where a GLSL mat4 reads it.
    translation = np.frombuffer(importer.matrix4f_struct(Matrix4.translation(Vector3(4, 5, 6)).to_float()),
                                np.float32)
    assert translation[12:15].tolist() == [4.0, 5.0, 6.0]


def test_none_reaching_a_method_through_the_table_raises_instead_of_reading_garbage(importer):
    with pytest.raises(TypeError, match="Argument 'other' has incorrect type .*got NoneType"):
        importer.add_through_table(Vector3(1, 2, 3), None)


@pytest.mark.parametrize("form, part, make", [
    (Vector3ds, Vector3f, lambda: Vector3f(1, 2, 3)),
    (Vector4ds, Vector4f, lambda: Vector4f(1, 2, 3, 4)),
    (Matrix4ds, Matrix4f, Matrix4f),
])
def test_double_single_forms_hold_their_parts_read_only(form, part, make):
    hi, lo = make(), make()
    held = form(hi, lo)
    assert held.hi is hi and held.lo is lo
    assert form(lo=lo).lo is lo and isinstance(form().hi, part)
    with pytest.raises(AttributeError):
        held.hi = make()
    with pytest.raises(TypeError, match="Argument 'hi' has incorrect type"):
        form(Vector3(), lo)


@pytest.mark.parametrize("function", [to_vector3ds, to_vector4ds, to_matrix4ds])
def test_conversions_refuse_other_classes_and_none(function):
    for wrong in (None, Vector3f(), 1.0):
        with pytest.raises(TypeError, match="Argument '[vm]' has incorrect type"):
            function(wrong)
    with pytest.raises(TypeError):
        to_double_single("1.0")


def test_double_single_value_object():
    value = DoubleSingle(GEOSTATIONARY_KM, 0.25)
    assert value.to_double() == GEOSTATIONARY_KM + 0.25
    value.lo = 0.1
    assert value.lo == np.float32(0.1)
    assert to_double_single(1.0 / 3.0).to_double() == pytest.approx(1.0 / 3.0, abs=1e-15)
