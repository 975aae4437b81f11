"""The position-only store: packed 12-byte records uploaded in one call through the overridable bind."""
import struct

import pytest
from OpenGL import GL

from quallo.vector3 import Vector3
from quallo.vector3f import Vector3f
from velk.opengl.buffers.mesh_store import MeshStore
from velk.opengl.buffers.vertex_types import PosMeshStore
from tests.gl_queries import buffer_bytes, integer


def test_records_are_packed_floats_uploaded_whole():
    store = PosMeshStore()
    assert isinstance(store, MeshStore) and store.get_stride_size() == 12 and len(store) == 0
    store.add(Vector3f(1.0, -2.5, 3.0))
    store.add(Vector3f(0.1, 0.2, 0.3))
    store.buffer_data()
    assert len(store) == 2
    assert buffer_bytes(GL.GL_ARRAY_BUFFER, store.gl_id) == struct.pack("6f", 1.0, -2.5, 3.0, 0.1, 0.2, 0.3)
    assert store.vertices == [{"x": 1.0, "y": -2.5, "z": 3.0},
                              {"x": pytest.approx(0.1), "y": pytest.approx(0.2), "z": pytest.approx(0.3)}]
    assert integer(GL.GL_ARRAY_BUFFER_BINDING) == 0


def test_an_empty_store_uploads_zero_bytes_and_later_uploads_replace_earlier_ones():
    store = PosMeshStore()
    store.buffer_data()
    assert buffer_bytes(GL.GL_ARRAY_BUFFER, store.gl_id) == b""
    store.add(Vector3f(1, 2, 3))
    store.buffer_data()
    assert buffer_bytes(GL.GL_ARRAY_BUFFER, store.gl_id) == struct.pack("3f", 1, 2, 3)


def test_an_overridden_bind_runs_inside_buffer_data_and_its_error_stops_the_upload():
    calls = []

    class Recording(PosMeshStore):
        failing = False

        def bind(self):
            calls.append("bind")
            if self.failing:
                raise RuntimeError("bind failed")
            super().bind()

        def unbind(self):
            calls.append("unbind")
            super().unbind()

    store = Recording()
    store.add(Vector3f(4, 5, 6))
    store.buffer_data()
    assert calls == ["bind", "unbind"]
    assert buffer_bytes(GL.GL_ARRAY_BUFFER, store.gl_id) == struct.pack("3f", 4, 5, 6)
    store.failing = True
    store.add(Vector3f(7, 8, 9))
    with pytest.raises(RuntimeError, match="bind failed"):
        store.buffer_data()
    assert calls == ["bind", "unbind", "bind"]
    assert buffer_bytes(GL.GL_ARRAY_BUFFER, store.gl_id) == struct.pack("3f", 4, 5, 6)


@pytest.mark.parametrize("position, got", [(None, "NoneType"), (Vector3(1, 2, 3), "quallo.vector3.Vector3")])
def test_add_takes_only_float_vectors(position, got):
    store = PosMeshStore()
    with pytest.raises(TypeError, match=r"^Argument 'position' has incorrect type \(expected "
                                        r"quallo.vector3f.Vector3f, got %s\)$" % got):
        store.add(position)
    assert len(store) == 0
