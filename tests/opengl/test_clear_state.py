"""The clear state: GL's initial clear values by default, typed and never None."""
import pytest
from OpenGL import GL

from quallo.vector4f import Vector4f
from velk.opengl.clear_state import ClearState


def test_defaults_are_gl_initial_values_and_every_buffer():
    state = ClearState("ignored", key=1)
    color = state.color
    assert isinstance(color, Vector4f) and (color.x, color.y, color.z, color.w) == (0, 0, 0, 0)
    assert (state.depth, state.stencil) == (1.0, 0)
    assert state.buffers == GL.GL_COLOR_BUFFER_BIT | GL.GL_DEPTH_BUFFER_BIT | GL.GL_STENCIL_BUFFER_BIT


def test_assignment_keeps_the_object_and_converts_numbers():
    state = ClearState()
    color = Vector4f(0.1, 0.2, 0.3, 1.0)
    state.color = color
    state.depth = 0
    state.stencil = 7.9
    state.buffers = GL.GL_COLOR_BUFFER_BIT
    assert state.color is color
    assert (state.depth, state.stencil, state.buffers) == (0.0, 7, GL.GL_COLOR_BUFFER_BIT)


@pytest.mark.parametrize("name, value, error, message", [
    ("color", None, TypeError, "^Cannot convert NoneType to quallo.vector4f.Vector4f$"),
    ("color", (0, 0, 0, 1), TypeError, "^Cannot convert tuple to quallo.vector4f.Vector4f$"),
    ("depth", "1", TypeError, "must be real number"),
    ("buffers", -1, OverflowError, "can't convert negative value to GLbitfield"),
])
def test_wrong_values_are_refused(name, value, error, message):
    state = ClearState()
    before = getattr(state, name)
    with pytest.raises(error, match=message):
        setattr(state, name, value)
    assert getattr(state, name) == before


@pytest.mark.parametrize("name", ["color", "depth", "stencil", "buffers"])
def test_properties_cannot_be_deleted(name):
    with pytest.raises(NotImplementedError, match="__del__"):
        delattr(ClearState(), name)
