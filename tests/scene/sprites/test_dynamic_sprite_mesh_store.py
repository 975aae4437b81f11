"""The sprite store: batches that overwrite earlier ones in place, the far-to-near upload, mapping form,
the raw float view and the errors that leave the batch as it was."""
import gc
import math
import pickle
import struct

import numpy as np
import pytest
from OpenGL import GL

from quallo.vector2f import Vector2f
from quallo.vector4f import Vector4f
from tests.gl_queries import buffer_bytes, integer
from tests.scene.sprites.sprite_records import DEPTH_INDEX, FIELDS, floats_of, numbered, uploaded
from velk.scene.sprites.billboard_list import DynamicSpriteMeshStore

def test_a_new_store_is_empty(fields):
    store = DynamicSpriteMeshStore(1, "ignored", key=None)
    assert store.vertices == [] and fields.count(store) == 0 and store.get_stride_size() == 108
    store.buffer_data()
    assert buffer_bytes(GL.GL_ARRAY_BUFFER, store.gl_id) == b""
    with pytest.raises(ValueError):
        store.raw


def test_a_flush_keeps_the_records_and_the_next_batch_overwrites_them(fields):
    store = DynamicSpriteMeshStore()
    for n in (1, 2, 3):
        store.add_vertex(numbered(n, depth=10.0 - n))
    store.flush()
    assert fields.count(store) == 0 and len(store.vertices) == 3
    store.add_vertex(numbered(4))
    assert fields.count(store) == 1
    assert [floats_of(v) for v in store.vertices] == [floats_of(numbered(n, depth=d))
                                                      for n, d in ((4, None), (2, 8.0), (3, 7.0))]
    store.buffer_data()
    assert uploaded(store) == [floats_of(numbered(4))]


@pytest.mark.parametrize("depths, order", [
    ([1.0, 3.0, 2.0], [3.0, 2.0, 1.0]),
    ([-5.0, 0.0, 1e30, -1e30, 7.5], [1e30, 7.5, 0.0, -5.0, -1e30]),
    ([2.0, 2.0, 1.0, 2.0], [2.0, 2.0, 2.0, 1.0]),
    # NaN cannot be ordered by depth; it sorts nearest, and the numbers keep their order around it.
    ([math.nan, 1.0, math.nan, 3.0, -math.inf, math.nan, 2.0] * 5,
     [3.0] * 5 + [2.0] * 5 + [1.0] * 5 + [-math.inf] * 5 + [math.nan] * 15),
])
def test_the_upload_runs_from_the_farthest_to_the_nearest(depths, order):
    store = DynamicSpriteMeshStore()
    for n, depth in enumerate(depths):
        store.add_vertex(numbered(n, depth))
    store.buffer_data()
    sent = uploaded(store)
    assert [r[DEPTH_INDEX] for r in sent] == pytest.approx(order, nan_ok=True)
    # Whole records move, never fields apart, and the sorted order is what the store holds afterwards.
    assert sorted(r[0] for r in sent) == [n * 100.0 for n in range(len(depths))]
    np.testing.assert_array_equal([floats_of(v) for v in store.vertices], sent)


def test_add_builds_the_record_field_by_field():
    store = DynamicSpriteMeshStore()
    store.add(Vector2f(1, 2), Vector2f(5, 6), Vector2f(3, 4), 0.5, Vector2f(0.25, 0.75), Vector2f(1, 0.5),
              Vector4f(1, 2, 3, 4), Vector4f(5, 6, 7, 8), Vector4f(9, 10, 11, 12), 13, 14, 15, id=16)
    store.add(position=Vector2f(), extents=Vector2f(), offset=Vector2f(), rotation=0, texture=Vector2f(),
              texture_extents=Vector2f(), color=Vector4f(), outline_color=Vector4f(), glow_color=Vector4f(),
              depth=0, scale=0, layer=0, id=7)
    first, second = store.vertices
    assert floats_of(first) == [1, 2, 5, 6, 3, 4, 0.5, 0.25, 0.75, 1, 0.5] + list(range(1, 17))
    assert list(second) == [name for name, _ in FIELDS]
    assert second["_pos_min"] == {"x": 0.0, "y": 0.0}
    assert second["_color"] == {"x": 0.0, "y": 0.0, "z": 0.0, "w": 0.0}
    assert second["_id"] == 7.0 and type(second["_id"]) is float


def test_mapping_form_reads_numbers_by_key_and_ignores_extra_keys():
    store = DynamicSpriteMeshStore()
    mapping = numbered(1)
    mapping["_tex_min"] = {"y": 3, "x": True, "z": "unused"}
    mapping["_scale"] = 0.1  # stored as a 32-bit float
    mapping["_extra"] = object()
    store.add_vertex(mapping)
    (held,) = store.vertices
    assert held["_tex_min"] == {"x": 1.0, "y": 3.0}
    assert held["_scale"] == struct.unpack("f", struct.pack("f", 0.1))[0]


@pytest.mark.parametrize("change, error, message", [
    (lambda m: m.pop("_glow_color"), ValueError, "No value specified for struct attribute '_glow_color'"),
    (lambda m: m.pop("_id"), ValueError, "No value specified for struct attribute '_id'"),
    (lambda m: m["_color"].pop("w"), ValueError, "No value specified for struct attribute 'w'"),
    (lambda m: m.__setitem__("_offset", 5), TypeError, "Expected a mapping, got int"),
    (lambda m: m.__setitem__("_depth", "far"), TypeError, None),
    (lambda m: m["_pos_max"].__setitem__("y", None), TypeError, None),
])
def test_a_record_that_cannot_be_read_is_not_placed(fields, change, error, message):
    store = DynamicSpriteMeshStore()
    store.add_vertex(numbered(1))
    mapping = numbered(2)
    change(mapping)
    with pytest.raises(error) as raised:
        store.add_vertex(mapping)
    if message:
        assert str(raised.value) == message
    with pytest.raises(TypeError):
        store.add_vertex([1, 2])
    assert fields.count(store) == 1 and len(store.vertices) == 1


@pytest.mark.parametrize("argument, value", [("position", None), ("color", Vector2f()), ("glow_color", None),
                                             ("depth", "near"), ("id", None)])
def test_add_refuses_wrong_arguments_and_places_nothing(fields, argument, value):
    arguments = dict(position=Vector2f(), extents=Vector2f(), offset=Vector2f(), rotation=0, texture=Vector2f(),
                     texture_extents=Vector2f(), color=Vector4f(), outline_color=Vector4f(),
                     glow_color=Vector4f(), depth=0, scale=0, layer=0, id=0)
    arguments[argument] = value
    store = DynamicSpriteMeshStore()
    with pytest.raises(TypeError):
        store.add(**arguments)
    assert fields.count(store) == 0 and store.vertices == []
    del arguments[argument]
    with pytest.raises(TypeError, match="exactly 13"):
        store.add(**arguments)


def test_raw_covers_every_record_held_and_writes_through():
    store = DynamicSpriteMeshStore()
    for n in range(5):
        store.add_vertex(numbered(n, depth=10.0 + n))
    store.flush()
    raw = store.raw
    assert raw.format == "f" and len(raw) == 135 and not raw.readonly
    assert raw[DEPTH_INDEX] == 10.0
    raw[DEPTH_INDEX] = -1.0
    assert store.vertices[0]["_depth"] == -1.0


def test_a_raw_view_outlives_growth_and_the_store():
    store = DynamicSpriteMeshStore()
    store.add_vertex(numbered(1))
    raw = store.raw
    for n in range(2, 2000):
        store.add_vertex(numbered(n))
    store.add_vertex(numbered(3000))
    assert len(store.raw) == 2000 * 27 and store.raw[27 * 1999] == 300000.0
    del store
    gc.collect()
    assert len(raw) == 27 and raw[0] == 100.0 and raw[26] == 126.0


class StrideStore(DynamicSpriteMeshStore):
    """Five records, numbered 0 to 4, and a get_stride_size that answers `stride` (or raises it)."""

    def __init__(self, stride):
        self.stride = stride
        for n in range(5):
            self.add_vertex(numbered(n, depth=10.0 + n))

    def get_stride_size(self):
        if isinstance(self.stride, Exception):
            raise self.stride
        return self.stride


FIVE_RECORDS = [f for n in range(5) for f in floats_of(numbered(n, depth=10.0 + n))]


# The view is as long as the overriding stride makes it, (5 x stride) / 4 floats truncated, over the
# records themselves from their first byte.
@pytest.mark.parametrize("stride, length", [(108, 135), (100, 125), (54, 67), (4, 5), (1, 1), (0, 0)])
def test_raw_takes_its_length_from_the_stride_a_subclass_gives(stride, length):
    store = StrideStore(stride)
    raw = store.raw
    assert len(raw) == length and list(raw) == FIVE_RECORDS[:length]
    if length:
        raw[0] = -7.0
        assert store.vertices[0]["_pos_min"]["x"] == -7.0


# A stride beyond the record's would show memory past the records held: refused, as is one that does
# not fit the table's int or that fails.
@pytest.mark.parametrize("stride, error", [(109, ValueError), (4096, ValueError), (-4, ValueError),
                                           (2 ** 40, OverflowError), (RuntimeError("no stride"), RuntimeError)])
def test_raw_refuses_a_stride_that_reaches_past_the_records(stride, error):
    store = StrideStore(stride)
    with pytest.raises(error):
        store.raw
    store.stride = 108
    assert len(store.raw) == 135


def test_an_upload_size_is_counted_without_wrapping():
    store = StrideStore(2 ** 31 - 1)
    with pytest.raises(ValueError, match="cannot upload 10737418235 bytes from 5 records"):
        store.buffer_data()
    assert integer(GL.GL_ARRAY_BUFFER_BINDING) == 0


class ThickStrideStore(DynamicSpriteMeshStore):
    def get_stride_size(self):
        return 4096


class LoggingStore(DynamicSpriteMeshStore):
    def __init__(self):
        self.calls = []

    def bind(self):
        self.calls.append("bind")
        DynamicSpriteMeshStore.bind(self)

    def unbind(self):
        self.calls.append("unbind")
        DynamicSpriteMeshStore.unbind(self)

    def get_stride_size(self):
        self.calls.append("stride")
        return 108


def test_uploads_go_through_the_table_and_never_read_past_the_records():
    store = LoggingStore()
    store.add_vertex(numbered(1, depth=1.0))
    store.add_vertex(numbered(2, depth=2.0))
    store.buffer_data()
    assert store.calls == ["bind", "stride", "unbind"]
    assert [r[0] for r in uploaded(store)] == [200.0, 100.0]
    thick = ThickStrideStore()
    thick.add_vertex(numbered(1, depth=1.0))
    thick.add_vertex(numbered(2, depth=2.0))
    with pytest.raises(ValueError, match="cannot upload 8192 bytes from 2 records"):
        thick.buffer_data()
    assert integer(GL.GL_ARRAY_BUFFER_BINDING) == 0
    assert [v["_depth"] for v in thick.vertices] == [2.0, 1.0]


def test_stores_cannot_be_pickled_and_document_their_signatures():
    store = DynamicSpriteMeshStore()
    with pytest.raises(TypeError):
        pickle.dumps(store)
    assert DynamicSpriteMeshStore.add.__doc__.startswith(
        "DynamicSpriteMeshStore.add(self, Vector2f position, Vector2f extents, Vector2f offset, float rotation,")
    for name in ("add_vertex", "flush", "buffer_data", "get_stride_size"):
        assert getattr(DynamicSpriteMeshStore, name).__doc__.startswith("DynamicSpriteMeshStore.%s(self" % name)
