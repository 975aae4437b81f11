"""Raster configurations and their parts: construction, sharing, and the layout a draw context reads."""
import pytest
from OpenGL import GL

from quallo.rectanglei import Rectanglei
from quallo.vector4f import Vector4f
from velk.opengl.raster_config.channel_gate import ChannelGate
from velk.opengl.raster_config.clip_rect_rule import ClipRectRule
from velk.opengl.raster_config.raster_config import RasterConfig
from velk.opengl.raster_config.stencil_test import StencilTest

pytestmark = pytest.mark.no_gl

PARTS = ["primitive_restart", "facet_culling", "clip_rect_rule", "stencil_test", "depth_test", "depth_range",
         "blending", "channel_gate"]


def test_every_configuration_builds_its_own_parts():
    first, second = RasterConfig(), RasterConfig()
    for name in PARTS:
        assert getattr(first, name) is not None
        assert getattr(first, name) is getattr(first, name)
        assert getattr(first, name) is not getattr(second, name)
    assert first.blending.color is not second.blending.color
    assert first.clip_rect_rule.rectangle is not second.clip_rect_rule.rectangle
    assert first.stencil_test.front_face is not first.stencil_test.back_face
    assert first.stencil_test.front_face is not second.stencil_test.front_face


def test_parts_are_shared_not_copied():
    first, second = RasterConfig(), RasterConfig()
    first.blending.enabled = True
    second.blending = first.blending
    first.blending.source_rgb_factor = GL.GL_ONE
    assert second.blending.enabled and second.blending.source_rgb_factor == GL.GL_ONE
    rectangle = Rectanglei(1, 2, 3, 4)
    first.clip_rect_rule.rectangle = rectangle
    rectangle.width = 30
    assert first.clip_rect_rule.rectangle.width == 30


def test_new_parts_read_their_documented_values():
    config = RasterConfig()
    gate = config.channel_gate
    assert (gate.red, gate.green, gate.blue, gate.alpha) == (True, True, True, True)
    color = config.blending.color
    assert isinstance(color, Vector4f) and (color.x, color.y, color.z, color.w) == (0.0, 0.0, 0.0, 0.0)
    rectangle = ClipRectRule(1, 2, key=3).rectangle
    assert isinstance(rectangle, Rectanglei)
    assert (rectangle.x, rectangle.y, rectangle.width, rectangle.height) == (0, 0, 0, 0)


@pytest.mark.parametrize("arguments, keywords, expected", [
    ((1, 0, 0, 1), {}, (True, False, False, True)),
    ((None, 0, [], 5), {}, (False, False, False, True)),
    ((), {"alpha": 0, "blue": 1, "green": 1, "red": 1}, (True, True, True, False)),
    ((1, 1), {"blue": 0, "alpha": 1}, (True, True, False, True)),
])
def test_channel_gate_takes_four_truth_values(arguments, keywords, expected):
    gate = ChannelGate(*arguments, **keywords)
    assert (gate.red, gate.green, gate.blue, gate.alpha) == expected


@pytest.mark.parametrize("arguments, keywords, text", [
    ((), {}, "__cinit__() takes exactly 4 positional arguments (0 given)"),
    ((1, 1, 1), {}, "__cinit__() takes exactly 4 positional arguments (3 given)"),
    ((1, 1, 1, 1, 1), {}, "__cinit__() takes exactly 4 positional arguments (5 given)"),
    ((1, 1, 1, 1), {"cyan": 1}, "__cinit__() got an unexpected keyword argument 'cyan'"),
    ((1, 1, 1, 1), {"red": 1}, "__cinit__() got multiple values for keyword argument 'red'"),
    ((1, 1, 1, 1), {1: 1}, "__cinit__() keywords must be strings"),
])
def test_channel_gate_arity_errors(arguments, keywords, text):
    with pytest.raises(TypeError) as raised:
        ChannelGate(*arguments, **keywords)
    assert str(raised.value) == text


def test_channel_gate_converts_all_four_before_storing():
    class Truthless:
        def __bool__(self):
            raise ZeroDivisionError("no truth value")
    with pytest.raises(ZeroDivisionError):
        ChannelGate(1, 1, 1, Truthless())


def test_stencil_test_faces_hold_face_ref_rules():
    stencil = StencilTest()
    stencil.front_face.reference_value = 3
    stencil.back_face.mask = 0xFF
    assert (stencil.front_face.reference_value, stencil.back_face.reference_value) == (3, 0)
    assert (stencil.front_face.mask, stencil.back_face.mask) == (-1, 0xFF)


def test_a_context_reads_and_writes_every_field_through_the_layout(tmp_path):
    """What a draw context (and a renderable that writes blending by layout) does from Cython."""
    from tests.cython_snippet import build_module
    module = build_module("raster_reader", """
from velk.opengl.raster_config.raster_config cimport RasterConfig
from velk.opengl.raster_config.raster_epoch cimport advance_raster_epoch
cimport velk.opengl.enums.source_blending_factor as source
cimport velk.opengl.enums.destination_blending_factor as destination

def read(RasterConfig config):
    blending = config._blending
    stencil = config._stencil_test
    return {
        "restart": (config._primitive_restart._enabled, config._primitive_restart._index),
        "culling": (config._facet_culling._enabled, config._facet_culling._face,
                    config._facet_culling._winding_order),
        "modes": (config._program_point_size, config._rasterization_mode, config._depth_mask,
                  config._depth_clamp_enabled),
        "clip": (config._clip_rect_rule.enable_cap, config._clip_rect_rule._enabled,
                 config._clip_rect_rule._rectangle.width),
        "stencil": (stencil._enabled, stencil._front_face._stencil_fail_operation,
                    stencil._back_face._depth_fail_stencil_pass_operation,
                    stencil._back_face._depth_pass_stencil_pass_operation,
                    stencil._front_face._stencil_test_function, stencil._front_face._reference_value,
                    <unsigned int>stencil._back_face._mask),
        "depth": (config._depth_test._enabled, config._depth_test._function, config._depth_range._near,
                  config._depth_range._far),
        "blending": (blending.enable_cap, blending._enabled, <int>blending._source_rgb_factor,
                     <int>blending._destination_rgb_factor, <int>blending._source_alpha_factor,
                     <int>blending._destination_alpha_factor, <int>blending._rgb_equation,
                     <int>blending._alpha_equation, blending._color.data.w),
        "gate": (config._channel_gate._red, config._channel_gate._green, config._channel_gate._blue,
                 config._channel_gate._alpha),
    }

def write_blending(RasterConfig config):
    config._blending._enabled = 1
    config._blending._source_rgb_factor = source.one
    config._blending._destination_rgb_factor = destination.one_minus_source_color
    advance_raster_epoch()
""", tmp_path)
    config = RasterConfig()
    config.primitive_restart.index = 0xFFFFFFFF
    config.facet_culling.winding_order = GL.GL_CW
    config.rasterization_mode = GL.GL_LINE
    config.clip_rect_rule.rectangle = Rectanglei(0, 0, 64, 32)
    config.stencil_test.back_face.mask = -1
    config.stencil_test.front_face.reference_value = -7
    config.depth_range.far = 0.5
    config.blending.color = Vector4f(0.0, 0.0, 0.0, 0.25)
    config.blending.alpha_equation = GL.GL_MAX
    config.channel_gate.green = False
    assert module.read(config) == {
        "restart": (False, 0xFFFFFFFF),
        "culling": (False, GL.GL_BACK, GL.GL_CW),
        "modes": (0, GL.GL_LINE, True, False),
        "clip": (GL.GL_SCISSOR_TEST, False, 64),
        "stencil": (False, GL.GL_KEEP, GL.GL_KEEP, GL.GL_KEEP, GL.GL_ALWAYS, -7, 0xFFFFFFFF),
        "depth": (True, GL.GL_LEQUAL, 0.0, 0.5),
        "blending": (GL.GL_BLEND, False, GL.GL_SRC_ALPHA, GL.GL_ONE_MINUS_SRC_ALPHA, GL.GL_ONE, GL.GL_ZERO,
                     GL.GL_FUNC_ADD, GL.GL_MAX, 0.25),
        "gate": (True, False, True, True),
    }
    module.write_blending(config)
    blending = config.blending
    assert (blending.enabled, blending.source_rgb_factor, blending.destination_rgb_factor) == (
        True, GL.GL_ONE, GL.GL_ONE_MINUS_SRC_COLOR)
