"""The parameter store: a fixed-size host copy, written without GL calls and uploaded whole."""
import struct

import pytest
from OpenGL import GL

from quallo.vector4f import Vector4f
from velk.opengl.buffers.param_store import ParamStore
from velk.opengl.buffers.vertex_array import VertexArray, VertexDescription
from tests.gl_queries import bound_buffer, buffer_bytes, integer


def uploaded(store):
    return buffer_bytes(GL.GL_UNIFORM_BUFFER, bound_buffer(store, GL.GL_UNIFORM_BUFFER_BINDING))


def filled(size, value):
    """A store whose host copy holds `value` in every float, uploaded once."""
    store = ParamStore(size)
    for offset in range(0, size, 16):
        store.set_float4_data(offset, Vector4f(value, value, value, value))
    store.buffer_data()
    return store


def test_set_float4_data_writes_the_host_copy_only_until_buffer_data():
    store = filled(32, 0.0)
    store.set_float4_data(16, Vector4f(1.5, -2.0, 3.25, 4.0))
    assert uploaded(store) == bytes(32)
    store.buffer_data()
    assert uploaded(store) == bytes(16) + struct.pack("4f", 1.5, -2.0, 3.25, 4.0)


def test_buffer_data_leaves_no_vertex_array_and_no_uniform_buffer_bound():
    store = filled(16, 1.0)
    array = VertexArray(VertexDescription(), None)
    array.bind()
    other = ParamStore(4)
    other.bind()
    store.buffer_data()
    assert integer(GL.GL_VERTEX_ARRAY_BINDING) == 0
    assert integer(GL.GL_UNIFORM_BUFFER_BINDING) == 0


def test_buffer_data_re_specifies_the_buffer_as_dynamic_draw():
    store = filled(16, 1.0)
    name = bound_buffer(store, GL.GL_UNIFORM_BUFFER_BINDING)
    usage = GL.GLint()
    GL.glBindBuffer(GL.GL_UNIFORM_BUFFER, name)
    GL.glGetBufferParameteriv(GL.GL_UNIFORM_BUFFER, GL.GL_BUFFER_USAGE, usage)
    GL.glBindBuffer(GL.GL_UNIFORM_BUFFER, 0)
    assert usage.value == GL.GL_DYNAMIC_DRAW


def test_an_empty_store_uploads_zero_bytes():
    store = ParamStore(0)
    store.buffer_data()
    assert uploaded(store) == b""


def test_bind_and_unbind_the_uniform_buffer_target():
    store = ParamStore(size_in_bytes=64)
    store.bind()
    name = integer(GL.GL_UNIFORM_BUFFER_BINDING)
    assert name != 0 and GL.glIsBuffer(name)
    store.unbind()
    assert integer(GL.GL_UNIFORM_BUFFER_BINDING) == 0
    assert bound_buffer(ParamStore(64), GL.GL_UNIFORM_BUFFER_BINDING) != name


def test_python_overrides_of_bind_and_unbind_run_inside_buffer_data():
    calls = []

    class Recording(ParamStore):
        def bind(self):
            calls.append("bind")
            super().bind()

        def unbind(self):
            calls.append("unbind")
            super().unbind()

    store = Recording(16)
    store.set_float4_data(0, Vector4f(1, 2, 3, 4))
    store.buffer_data()
    assert calls == ["bind", "unbind"]
    assert uploaded(store) == struct.pack("4f", 1, 2, 3, 4)


def test_an_error_in_an_overridden_bind_propagates_and_skips_the_upload():
    class Failing(ParamStore):
        failing = True

        def bind(self):
            if self.failing:
                raise RuntimeError("bind failed")
            super().bind()

    store = Failing(16)
    store.set_float4_data(0, Vector4f(1, 2, 3, 4))
    with pytest.raises(RuntimeError, match="bind failed"):
        store.buffer_data()
    store.failing = False
    assert uploaded(store) == b""


@pytest.mark.parametrize("arguments, error, message", [
    ((), TypeError, r"^__cinit__\(\) takes exactly 1 positional argument \(0 given\)$"),
    ((1, 2), TypeError, r"^__cinit__\(\) takes exactly 1 positional argument \(2 given\)$"),
    ((-1,), MemoryError, "^$"),
    ((2 ** 31,), OverflowError, ""),
    (("64",), TypeError, "an integer is required"),
])
def test_constructor_errors(arguments, error, message):
    with pytest.raises(error, match=message):
        ParamStore(*arguments)


def test_sizes_are_converted_as_integers():
    store = ParamStore(16.9)
    store.set_float4_data(0, Vector4f())
    store.buffer_data()
    assert len(uploaded(store)) == 16


@pytest.mark.parametrize("offset, data, error, message", [
    (-1, Vector4f(), OverflowError, "^can't convert negative value to unsigned int$"),
    (2 ** 32, Vector4f(), OverflowError, ""),
    (17, Vector4f(), IndexError, "16 bytes at offset 17 do not fit in a store of 32 bytes"),
    (0, None, TypeError,
     r"^Argument 'data' has incorrect type \(expected quallo.vector4f.Vector4f, got NoneType\)$"),
    (0, (1, 2, 3, 4), TypeError,
     r"^Argument 'data' has incorrect type \(expected quallo.vector4f.Vector4f, got tuple\)$"),
])
def test_set_float4_data_refuses_what_does_not_fit(offset, data, error, message):
    store = filled(32, 2.0)
    with pytest.raises(error, match=message):
        store.set_float4_data(offset, data)
    store.buffer_data()
    assert uploaded(store) == struct.pack("8f", *[2.0] * 8)


def test_docstrings_are_signature_lines():
    assert ParamStore.set_float4_data.__doc__ == "ParamStore.set_float4_data(self, unsigned int offset, Vector4f data)"
    assert ParamStore.bind.__doc__ == "ParamStore.bind(self)"
    assert ParamStore.unbind.__doc__ == "ParamStore.unbind(self)"
    assert ParamStore.buffer_data.__doc__ == "ParamStore.buffer_data(self)"
