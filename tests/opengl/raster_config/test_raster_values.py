"""Conversions, defaults and access rules of every raster state value, one table per family."""
import inspect
import warnings

import pytest
from OpenGL import GL

from quallo.rectanglei import Rectanglei
from quallo.vector4f import Vector4f
from velk.opengl.enums.combine_op import CombineOp
from velk.opengl.raster_config.blending import Blending
from velk.opengl.raster_config.channel_gate import ChannelGate
from velk.opengl.raster_config.clip_rect_rule import ClipRectRule
from velk.opengl.raster_config.depth_range import DepthRange
from velk.opengl.raster_config.depth_test import DepthTest
from velk.opengl.raster_config.face_ref_rule import FaceRefRule
from velk.opengl.raster_config.facet_culling import FacetCulling
from velk.opengl.raster_config.primitive_restart import PrimitiveRestart
from velk.opengl.raster_config.raster_config import RasterConfig
from velk.opengl.raster_config.stencil_test import StencilTest


def all_channels():
    return ChannelGate(1, 1, 1, 1)


FLAG, GLENUM, GLUINT, INT32, DOUBLE = "flag", "GLenum", "GLuint", "int32", "double"

# (factory, property, family or (class, None accepted)) for every writable property.
PROPERTIES = [
    (all_channels, "red", FLAG), (all_channels, "green", FLAG), (all_channels, "blue", FLAG),
    (all_channels, "alpha", FLAG),
    (ClipRectRule, "enabled", FLAG), (ClipRectRule, "rectangle", (Rectanglei, True)),
    (FaceRefRule, "stencil_fail_operation", INT32), (FaceRefRule, "depth_fail_stencil_pass_operation", INT32),
    (FaceRefRule, "depth_pass_stencil_pass_operation", INT32), (FaceRefRule, "stencil_test_function", INT32),
    (FaceRefRule, "reference_value", INT32), (FaceRefRule, "mask", INT32),
    (Blending, "enabled", FLAG), (Blending, "source_rgb_factor", INT32), (Blending, "source_alpha_factor", INT32),
    (Blending, "destination_rgb_factor", INT32), (Blending, "destination_alpha_factor", INT32),
    (Blending, "rgb_equation", INT32), (Blending, "alpha_equation", INT32), (Blending, "color", (Vector4f, True)),
    (RasterConfig, "primitive_restart", (PrimitiveRestart, True)),
    (RasterConfig, "facet_culling", (FacetCulling, True)),
    (RasterConfig, "program_point_size", GLENUM), (RasterConfig, "rasterization_mode", GLENUM),
    (RasterConfig, "clip_rect_rule", (ClipRectRule, True)), (RasterConfig, "stencil_test", (StencilTest, True)),
    (RasterConfig, "depth_test", (DepthTest, True)), (RasterConfig, "depth_range", (DepthRange, True)),
    (RasterConfig, "blending", (Blending, True)), (RasterConfig, "channel_gate", (ChannelGate, True)),
    (RasterConfig, "depth_mask", FLAG), (RasterConfig, "depth_clamp_enabled", FLAG),
    (PrimitiveRestart, "enabled", FLAG), (PrimitiveRestart, "index", GLUINT),
    (FacetCulling, "enabled", FLAG), (FacetCulling, "face", GLENUM), (FacetCulling, "winding_order", GLENUM),
    (DepthTest, "enabled", FLAG), (DepthTest, "function", GLENUM),
    (DepthRange, "near", DOUBLE), (DepthRange, "far", DOUBLE),
    (StencilTest, "enabled", FLAG), (StencilTest, "front_face", (FaceRefRule, False)),
    (StencilTest, "back_face", (FaceRefRule, False)),
]


class Truthless:
    def __bool__(self):
        raise ZeroDivisionError("no truth value")


class IntReturningStr:
    def __int__(self):
        return "7"


class Flag(int):
    pass


class IntReturningSubclass:
    def __int__(self):
        return Flag(9)


UNSIGNED_ACCEPTED = [(0, 0), (6913.7, 6913), (True, 1), (4294967295, 4294967295), (Flag(3), 3)]
SIGNED_ACCEPTED = [(-5, -5), (2147483647, 2147483647), (-2147483648, -2147483648), (1.9, 1), (-2.9, -2),
                   (True, 1), (12345, 12345), (CombineOp.minimum, 32775)]
NUMBER_REFUSED = [("x", TypeError, "an integer is required"),
                  (None, TypeError, "an integer is required"),
                  (IntReturningStr(), TypeError, "__int__ returned non-int (type str)")]

ACCEPTED = {
    FLAG: [(True, True), (False, False), (None, False), ([], False), ("", False), (0.0, False), (2, True),
           ("x", True), ([0], True)],
    GLENUM: UNSIGNED_ACCEPTED,
    GLUINT: UNSIGNED_ACCEPTED,
    INT32: SIGNED_ACCEPTED,
    DOUBLE: [(0.25, 0.25), (1, 1.0), (-3, -3.0), (True, 1.0)],
}
REFUSED = {
    FLAG: [(Truthless(), ZeroDivisionError, "no truth value")],
    GLENUM: [(-1, OverflowError, "can't convert negative value to GLenum"), (4294967296, OverflowError, None)]
    + NUMBER_REFUSED,
    GLUINT: [(-1, OverflowError, "can't convert negative value to GLuint"), (4294967296, OverflowError, None)]
    + NUMBER_REFUSED,
    INT32: [(2147483648, OverflowError, None), (-2147483649, OverflowError, None), (4294967295, OverflowError, None)]
    + NUMBER_REFUSED,
    DOUBLE: [("x", TypeError, None), (None, TypeError, None)],
}


def number_cases(kind):
    return [(factory, name, value, expected) for factory, name, family in PROPERTIES if family == kind
            for value, expected in ACCEPTED[kind]]


def refused_cases():
    return [(factory, name, value, error, text) for factory, name, family in PROPERTIES if isinstance(family, str)
            for value, error, text in REFUSED[family]]


def case_id(value):
    return getattr(value, "__name__", None)


@pytest.mark.parametrize("factory, name, value, expected",
                         number_cases(FLAG) + number_cases(GLENUM) + number_cases(GLUINT) + number_cases(INT32)
                         + number_cases(DOUBLE), ids=case_id)
def test_numbers_and_flags_convert(factory, name, value, expected):
    holder = factory()
    setattr(holder, name, value)
    assert getattr(holder, name) == expected
    assert type(getattr(holder, name)) is type(expected)


@pytest.mark.parametrize("factory, name, value, error, text", refused_cases(), ids=case_id)
def test_refused_values_raise_and_keep_the_old_value(factory, name, value, error, text):
    holder = factory()
    before = getattr(holder, name)
    with pytest.raises(error) as raised:
        setattr(holder, name, value)
    if text is not None:
        assert str(raised.value) == text
    assert getattr(holder, name) == before


@pytest.mark.parametrize("factory, name", [(factory, name) for factory, name, family in PROPERTIES
                                           if family in (GLENUM, GLUINT, INT32)], ids=case_id)
def test_int_subclass_from_int_conversion_warns_and_is_used(factory, name):
    holder = factory()
    with pytest.warns(DeprecationWarning, match=r"__int__ returned non-int \(type Flag\)"):
        setattr(holder, name, IntReturningSubclass())
    assert getattr(holder, name) == 9
    with warnings.catch_warnings():
        warnings.simplefilter("error", DeprecationWarning)
        with pytest.raises(DeprecationWarning):
            setattr(holder, name, IntReturningSubclass())


@pytest.mark.parametrize("factory, name, family", [case for case in PROPERTIES if not isinstance(case[2], str)],
                         ids=case_id)
def test_parts_are_held_by_reference_and_type_checked(factory, name, family):
    part_class, none_accepted = family
    holder = factory()
    part = type("Derived" + part_class.__name__, (part_class,), {})(*([1, 1, 1, 1] if part_class is ChannelGate
                                                                       else []))
    setattr(holder, name, part)
    assert getattr(holder, name) is part
    assert getattr(holder, name) is getattr(holder, name)
    with pytest.raises(TypeError, match=r"^Cannot convert (\w+\.)*Truthless to (\w+\.)*%s$" % part_class.__name__):
        setattr(holder, name, Truthless())
    assert getattr(holder, name) is part
    if none_accepted:
        setattr(holder, name, None)
        assert getattr(holder, name) is None
    else:
        with pytest.raises(TypeError):
            setattr(holder, name, None)
        assert getattr(holder, name) is part


@pytest.mark.parametrize("factory, name", [case[:2] for case in PROPERTIES], ids=case_id)
def test_no_property_can_be_deleted(factory, name):
    holder = factory()
    before = getattr(holder, name)
    with pytest.raises(NotImplementedError, match="^__del__$"):
        delattr(holder, name)
    assert getattr(holder, name) is before or getattr(holder, name) == before


@pytest.mark.parametrize("cls, names", [
    (RasterConfig, ["primitive_restart", "facet_culling", "program_point_size", "rasterization_mode", "clip_rect_rule",
                    "stencil_test", "depth_test", "depth_range", "blending", "channel_gate", "depth_mask",
                    "depth_clamp_enabled"]),
    (Blending, ["enabled", "source_rgb_factor", "source_alpha_factor", "destination_rgb_factor",
                "destination_alpha_factor", "rgb_equation", "alpha_equation", "color", "enable_cap"]),
    (ChannelGate, ["red", "green", "blue", "alpha"]),
    (ClipRectRule, ["enabled", "rectangle", "enable_cap"]),
    (FaceRefRule, ["stencil_fail_operation", "depth_fail_stencil_pass_operation",
                   "depth_pass_stencil_pass_operation", "stencil_test_function", "reference_value", "mask"]),
], ids=case_id)
def test_classes_list_their_properties_in_order(cls, names):
    assert [name for name, member in vars(cls).items() if inspect.isgetsetdescriptor(member)] == names


@pytest.mark.parametrize("factory, value", [(Blending, 3042), (ClipRectRule, 3089)], ids=case_id)
def test_enable_cap_is_read_only(factory, value):
    holder = factory()
    with pytest.raises(AttributeError):
        holder.enable_cap = 5
    assert holder.enable_cap == value


DEFAULTS = [
    (RasterConfig, {"program_point_size": 0, "rasterization_mode": GL.GL_FILL, "depth_mask": True,
                    "depth_clamp_enabled": False}),
    (Blending, {"enable_cap": GL.GL_BLEND, "enabled": False, "source_rgb_factor": GL.GL_SRC_ALPHA,
                "source_alpha_factor": GL.GL_ONE, "destination_rgb_factor": GL.GL_ONE_MINUS_SRC_ALPHA,
                "destination_alpha_factor": GL.GL_ZERO, "rgb_equation": GL.GL_FUNC_ADD,
                "alpha_equation": GL.GL_FUNC_ADD}),
    (ClipRectRule, {"enable_cap": GL.GL_SCISSOR_TEST, "enabled": False}),
    (FaceRefRule, {"stencil_fail_operation": GL.GL_KEEP, "depth_fail_stencil_pass_operation": GL.GL_KEEP,
                   "depth_pass_stencil_pass_operation": GL.GL_KEEP, "stencil_test_function": GL.GL_ALWAYS,
                   "reference_value": 0, "mask": -1}),
    (PrimitiveRestart, {"enabled": False, "index": 0}),
    (FacetCulling, {"enabled": False, "face": GL.GL_BACK, "winding_order": GL.GL_CCW}),
    (DepthTest, {"enabled": True, "function": GL.GL_LEQUAL}),
    (DepthRange, {"near": 0.0, "far": 1.0}),
    (StencilTest, {"enabled": False}),
]


@pytest.mark.parametrize("factory, defaults", DEFAULTS, ids=case_id)
def test_defaults_and_ignored_constructor_arguments(factory, defaults):
    for holder in (factory(), factory(1, "two", key=3)):
        assert {name: getattr(holder, name) for name in defaults} == defaults


def test_defaults_match_a_fresh_contexts_initial_state(gl_context):
    """The state classes start from GL's initial state, except the depth test, which is on with
    GL_LEQUAL so a scene occludes: ask a context nobody has touched."""
    from velk.host import HeadlessContext
    fresh = HeadlessContext()
    try:
        state = {
            "cull": (bool(GL.glIsEnabled(GL.GL_CULL_FACE)), GL.glGetIntegerv(GL.GL_CULL_FACE_MODE),
                     GL.glGetIntegerv(GL.GL_FRONT_FACE)),
            "depth": (bool(GL.glIsEnabled(GL.GL_DEPTH_TEST)), GL.glGetIntegerv(GL.GL_DEPTH_FUNC),
                      tuple(GL.glGetDoublev(GL.GL_DEPTH_RANGE)), bool(GL.glGetBooleanv(GL.GL_DEPTH_WRITEMASK)),
                      bool(GL.glIsEnabled(GL.GL_DEPTH_CLAMP))),
            "restart": (bool(GL.glIsEnabled(GL.GL_PRIMITIVE_RESTART)),
                        GL.glGetIntegerv(GL.GL_PRIMITIVE_RESTART_INDEX)),
            "stencil": (bool(GL.glIsEnabled(GL.GL_STENCIL_TEST)),) + tuple(
                GL.glGetIntegerv(pname) for pname in (
                    GL.GL_STENCIL_FAIL, GL.GL_STENCIL_PASS_DEPTH_FAIL, GL.GL_STENCIL_PASS_DEPTH_PASS,
                    GL.GL_STENCIL_FUNC, GL.GL_STENCIL_REF, GL.GL_STENCIL_VALUE_MASK,
                    GL.GL_STENCIL_BACK_FAIL, GL.GL_STENCIL_BACK_PASS_DEPTH_FAIL,
                    GL.GL_STENCIL_BACK_PASS_DEPTH_PASS, GL.GL_STENCIL_BACK_FUNC, GL.GL_STENCIL_BACK_REF,
                    GL.GL_STENCIL_BACK_VALUE_MASK)),
            "raster": (tuple(bool(flag) for flag in GL.glGetBooleanv(GL.GL_COLOR_WRITEMASK)),
                       bool(GL.glIsEnabled(GL.GL_SCISSOR_TEST)), GL.glGetIntegerv(GL.GL_POLYGON_MODE)[0]),
        }
    finally:
        gl_context.make_current()
        del fresh

    def face(rule):
        # Mesa reports the all-ones value mask cut to the 8 stencil bits it keeps.
        return (rule.stencil_fail_operation, rule.depth_fail_stencil_pass_operation,
                rule.depth_pass_stencil_pass_operation, rule.stencil_test_function, rule.reference_value,
                rule.mask & 0xFF)

    config = RasterConfig()
    culling, depth_range, stencil = config.facet_culling, config.depth_range, config.stencil_test
    gate = config.channel_gate
    assert state["cull"] == (culling.enabled, culling.face, culling.winding_order)
    assert state["depth"] == (False, GL.GL_LESS,
                              (depth_range.near, depth_range.far), config.depth_mask, config.depth_clamp_enabled)
    assert (config.depth_test.enabled, config.depth_test.function) == (True, GL.GL_LEQUAL)
    assert state["restart"] == (config.primitive_restart.enabled, config.primitive_restart.index)
    assert state["stencil"] == (stencil.enabled,) + face(stencil.front_face) + face(stencil.back_face)
    assert state["raster"] == ((gate.red, gate.green, gate.blue, gate.alpha), config.clip_rect_rule.enabled,
                               config.rasterization_mode)
