"""The GL enumerations: integer enumerations whose members carry their GL values."""
import enum
import importlib

import pytest
from OpenGL import GL

pytestmark = pytest.mark.no_gl

ENUMERATIONS = {
    ("combine_op", "CombineOp"): [
        ("add", GL.GL_FUNC_ADD), ("minimum", GL.GL_MIN), ("maximum", GL.GL_MAX),
        ("subtract", GL.GL_FUNC_SUBTRACT), ("reverse_subtract", GL.GL_FUNC_REVERSE_SUBTRACT)],
    ("source_blending_factor", "SourceBlendingFactor"): [
        ("zero", GL.GL_ZERO), ("one", GL.GL_ONE), ("source_color", GL.GL_SRC_COLOR),
        ("one_minus_source_color", GL.GL_ONE_MINUS_SRC_COLOR), ("destination_color", GL.GL_DST_COLOR),
        ("one_minus_destination_color", GL.GL_ONE_MINUS_DST_COLOR), ("source_alpha", GL.GL_SRC_ALPHA),
        ("one_minus_source_alpha", GL.GL_ONE_MINUS_SRC_ALPHA), ("destination_alpha", GL.GL_DST_ALPHA),
        ("one_minus_destination_alpha", GL.GL_ONE_MINUS_DST_ALPHA), ("constant_color", GL.GL_CONSTANT_COLOR),
        ("one_minus_constant_color", GL.GL_ONE_MINUS_CONSTANT_COLOR), ("constant_alpha", GL.GL_CONSTANT_ALPHA),
        ("one_minus_constant_alpha", GL.GL_ONE_MINUS_CONSTANT_ALPHA),
        ("source_alpha_saturate", GL.GL_SRC_ALPHA_SATURATE), ("source1_color", GL.GL_SRC1_COLOR),
        ("one_minus_source1_color", GL.GL_ONE_MINUS_SRC1_COLOR), ("source1_alpha", GL.GL_SRC1_ALPHA),
        ("one_minus_source1_alpha", GL.GL_ONE_MINUS_SRC1_ALPHA)],
    ("destination_blending_factor", "DestinationBlendingFactor"): [
        ("zero", GL.GL_ZERO), ("one", GL.GL_ONE), ("source_color", GL.GL_SRC_COLOR),
        ("one_minus_source_color", GL.GL_ONE_MINUS_SRC_COLOR), ("destination_color", GL.GL_DST_COLOR),
        ("one_minus_destination_color", GL.GL_ONE_MINUS_DST_COLOR), ("source_alpha", GL.GL_SRC_ALPHA),
        ("one_minus_source_alpha", GL.GL_ONE_MINUS_SRC_ALPHA), ("destination_alpha", GL.GL_DST_ALPHA),
        ("one_minus_destination_alpha", GL.GL_ONE_MINUS_DST_ALPHA), ("constant_color", GL.GL_CONSTANT_COLOR),
        ("one_minus_constant_color", GL.GL_ONE_MINUS_CONSTANT_COLOR), ("constant_alpha", GL.GL_CONSTANT_ALPHA),
        ("one_minus_constant_alpha", GL.GL_ONE_MINUS_CONSTANT_ALPHA), ("source1_color", GL.GL_SRC1_COLOR),
        ("one_minus_source1_color", GL.GL_ONE_MINUS_SRC1_COLOR), ("source1_alpha", GL.GL_SRC1_ALPHA),
        ("one_minus_source1_alpha", GL.GL_ONE_MINUS_SRC1_ALPHA)],
    ("stencil_operation", "StencilOperation"): [
        ("keep", GL.GL_KEEP), ("zero", GL.GL_ZERO), ("replace", GL.GL_REPLACE), ("increment", GL.GL_INCR),
        ("increment_wrap", GL.GL_INCR_WRAP), ("decrement", GL.GL_DECR), ("decrement_wrap", GL.GL_DECR_WRAP),
        ("invert", GL.GL_INVERT)],
    ("stencil_test_function", "StencilTestFunction"): [
        ("never", GL.GL_NEVER), ("less", GL.GL_LESS), ("equal", GL.GL_EQUAL), ("less_equal", GL.GL_LEQUAL),
        ("greater", GL.GL_GREATER), ("not_equal", GL.GL_NOTEQUAL), ("greater_equal", GL.GL_GEQUAL),
        ("always", GL.GL_ALWAYS)],
}


@pytest.mark.parametrize("module_name, class_name", list(ENUMERATIONS))
def test_members_carry_gl_values_in_order_and_are_module_globals(module_name, class_name):
    module = importlib.import_module("velk.opengl.enums." + module_name)
    enumeration = getattr(module, class_name)
    members = ENUMERATIONS[module_name, class_name]
    assert issubclass(enumeration, enum.IntEnum)
    assert enumeration.__name__ == class_name and enumeration.__module__ == module.__name__
    assert [(member.name, int(member)) for member in enumeration] == [(name, int(value)) for name, value in members]
    for name, value in members:
        assert getattr(module, name) is enumeration[name]
        assert enumeration(int(value)) is enumeration[name]


def test_combine_op_has_no_member_at_0x8009():
    from velk.opengl.enums.combine_op import CombineOp, subtract
    with pytest.raises(ValueError):
        CombineOp(0x8009)
    assert CombineOp.subtract == 32778 and subtract == 32778 and isinstance(subtract, int)
