import gc
import math
import pickle
import struct

import numpy as np
import pytest
from OpenGL import GL

from quallo.vector3 import Vector3
from quallo.vector4f import Vector4f
from tests.gl_queries import buffer_bytes, vertex_attribute
from tests.scene.lines.line_scene import (LineScene, perspective_camera, RecordingContext, attributes_seen_by_a_shader,
                                          covered, distance_to_polyline, float4, held_objects, point,
                                          position_bytes)
from velk.opengl.buffers.mesh_store import MeshStore
from velk.scene.lines.timed_trace_set import DynamicAnimatedLineMeshStore, TimedTraceSet

RED, GREEN, BLUE = (1.0, 0.0, 0.0, 1.0), (0.0, 1.0, 0.0, 1.0), (0.0, 0.0, 1.0, 1.0)
WHITE = (1.0, 1.0, 1.0, 1.0)
GL_LINE_STRIP_ADJACENCY = 0x000B


def record(position, color, outline, endtype, time, width=2.0, id=0.0):
    """The 72 bytes of one point, packed here field by field in the record's order."""
    return position_bytes(position) + float4(color) + float4(outline) + struct.pack("<4f", endtype, time, width, id)


BEGIN_SENTINEL = bytes(56) + struct.pack("<4f", -1.0, 2.0, 0.0, 0.0)
END_SENTINEL = bytes(56) + struct.pack("<4f", 1.0, 2.0, 0.0, 0.0)


def uploaded(store):
    return buffer_bytes(GL.GL_ARRAY_BUFFER, store.gl_id)


def parts_of(trace_set):
    pass_setup, raster_config, program, vertex_array, vertex_description, mesh_store = held_objects(trace_set)
    assert isinstance(mesh_store, DynamicAnimatedLineMeshStore)
    return program, vertex_array, mesh_store


def mapping(position=(1.0, 2.0, 3.0), color=RED, outline=BLUE, endtype=0.0, time=0.5, width=3.0, id=7.0):
    hi, lo = [dict(zip("xyz", values)) for values in (position, (0.0, 0.0, 0.0))]
    return {"_position": {"hi": hi, "lo": lo}, "_color": dict(zip("xyzw", color)),
            "_outline": dict(zip("xyzw", outline)), "_endtype": endtype, "_time": time, "_width": width, "_id": id}


# -- the store ---------------------------------------------------------------------------------------------

def test_records_reach_the_gl_buffer_field_by_field_between_the_sentinels():
    store = DynamicAnimatedLineMeshStore()
    assert isinstance(store, MeshStore) and store.get_stride_size() == 72
    far = Vector3(6378137.123456789, -4.2e7 / 3.0, 1.0 / 3.0)
    store.flush()
    store.add(far, Vector4f(*RED), Vector4f(0.25, 0.5, 0.75, 0.125), -1.0, 0.25, 4.5, 17.0)
    store.add_vertex(mapping())
    store.add(Vector3(-1.5, 2.5, -3.5), Vector4f(*GREEN), Vector4f(*WHITE), 1.0, 1.75)
    store.buffer_data()
    expected = (BEGIN_SENTINEL
                + record(far, RED, (0.25, 0.5, 0.75, 0.125), -1.0, 0.25, 4.5, 17.0)
                + record(Vector3(1.0, 2.0, 3.0), RED, BLUE, 0.0, 0.5, 3.0, 7.0)
                + record(Vector3(-1.5, 2.5, -3.5), GREEN, WHITE, 1.0, 1.75, 2.0, 0.0)
                + END_SENTINEL)
    assert uploaded(store) == expected
    assert bytes(store.raw) == expected
    assert store.vertices[2] == mapping()
    # The mapping form converts back exactly.
    store.add_vertex(store.vertices[1])
    assert bytes(store.raw)[5 * 72:] == expected[72:144]


def test_a_shader_reads_every_attribute_of_the_set_at_its_location():
    trace_set = TimedTraceSet()
    program, vertex_array, store = parts_of(trace_set)
    far = Vector3(6378137.123456789, -4.2e7 / 3.0, 1.0 / 3.0)
    trace_set.begin_line(far, Vector4f(0.1, 0.2, 0.3, 0.4), Vector4f(0.5, 0.6, 0.7, 0.8), 0.25, 6.0, 9.5)
    trace_set.end_line(Vector3(1, 2, 3), Vector4f(*GREEN), Vector4f(*RED), 3.5, 1.5, 70000.25)
    store.buffer_data()
    layout = [(0, 3), (1, 3), (2, 4), (3, 4), (4, 1), (5, 1), (6, 1), (7, 1)]
    seen = attributes_seen_by_a_shader(vertex_array, 4, layout)
    rows = np.frombuffer(uploaded(store), np.float32).reshape(4, 18)
    offsets = [0, 3, 6, 10, 14, 15, 16, 17]
    for (location, components), offset in zip(layout, offsets):
        np.testing.assert_array_equal(seen[location], rows[:, offset:offset + components])
    # The two halves of the position add up to the double it came from.
    assert seen[0][1].astype(float) + seen[1][1] == pytest.approx([far.x, far.y, far.z], rel=1e-12)
    np.testing.assert_array_equal(seen[4][:, 0], [-1.0, -1.0, 1.0, 1.0])
    np.testing.assert_array_equal(seen[7][:, 0], [0.0, 9.5, 70000.25, 0.0])
    for location, components in layout:
        assert vertex_attribute(vertex_array, location)[:6] == (True, components, GL.GL_FLOAT, False, 72,
                                                                 4 * offsets[location])


def test_batches_reuse_the_storage_and_upload_only_the_current_batch():
    store = DynamicAnimatedLineMeshStore()
    # A new store: nothing held, no view, and an upload of the end sentinel alone.
    assert store.vertices == []
    with pytest.raises(ValueError):
        store.raw
    store.buffer_data()
    assert uploaded(store) == END_SENTINEL
    store.flush()
    store.buffer_data()
    assert uploaded(store) == BEGIN_SENTINEL + END_SENTINEL

    color = Vector4f(*RED)
    store.flush()
    for i in range(10):
        store.add(point(i, 0), color, color, 0.0, 0.0)
    store.buffer_data()
    address = np.frombuffer(store.raw, np.float32).ctypes.data
    store.flush()
    for i in range(3):
        store.add(point(100 + i, 0), color, color, 0.5, 0.0)
    store.buffer_data()
    data = uploaded(store)
    assert len(data) == 360 and data[:72] == BEGIN_SENTINEL and data[-72:] == END_SENTINEL
    assert data[72:144] == record(point(100, 0), RED, RED, 0.5, 0.0)
    # Twelve records are still held: the four of this batch and the rest of the longer one before.
    assert len(store.vertices) == 12 and len(store.raw) == 216
    assert store.vertices[5]["_position"]["hi"]["x"] == 4.0 and store.vertices[11]["_endtype"] == 1.0
    assert np.frombuffer(store.raw, np.float32).ctypes.data == address
    # Uploading twice without a flush closes the batch twice.
    store.buffer_data()
    assert uploaded(store) == data + END_SENTINEL


@pytest.mark.parametrize("value, error, message", [
    (5, TypeError, "Expected a mapping, got int"),
    ({}, ValueError, "No value specified for struct attribute '_position'"),
    (dict(mapping(), _position={"lo": {"x": 0, "y": 0, "z": 0}}), ValueError,
     "No value specified for struct attribute 'hi'"),
    (dict(mapping(), _color={"x": 0, "y": 0, "z": 0}), ValueError, "No value specified for struct attribute 'w'"),
    ({k: v for k, v in mapping().items() if k not in ("_time", "_id")}, ValueError,
     "No value specified for struct attribute '_time'"),
    ({k: v for k, v in mapping().items() if k != "_id"}, ValueError, "No value specified for struct attribute '_id'"),
    (dict(mapping(), _width="wide"), TypeError, "must be real number, not str"),
])
def test_a_bad_mapping_places_nothing(value, error, message):
    store = DynamicAnimatedLineMeshStore()
    store.flush()
    with pytest.raises(error, match=message):
        store.add_vertex(value)
    store.add_vertex(dict(mapping(), extra="ignored"))
    store.buffer_data()
    assert len(uploaded(store)) == 3 * 72


@pytest.mark.parametrize("arguments, name", [
    ((None, Vector4f(), Vector4f(), 0.0, 0.0), "position"),
    ((Vector3(), (1, 0, 0, 1), Vector4f(), 0.0, 0.0), "color"),
    ((Vector3(), Vector4f(), None, 0.0, 0.0), "outline"),
    ((Vector3(), Vector4f(), Vector4f(), "first", 0.0), None),
    ((Vector3(), Vector4f(), Vector4f(), 0.0, 0.0, 2.0, None), None),
])
def test_wrong_arguments_place_nothing(arguments, name):
    store = DynamicAnimatedLineMeshStore()
    store.flush()
    with pytest.raises(TypeError, match=name or ""):
        store.add(*arguments)
    trace_set = TimedTraceSet()
    with pytest.raises(TypeError):
        trace_set.add_line(arguments[0], Vector3(), arguments[1], arguments[2], arguments[3], *arguments[5:])
    store.buffer_data()
    assert uploaded(store) == BEGIN_SENTINEL + END_SENTINEL
    assert parts_of(trace_set)[2].vertices[1:] == []


def test_raw_views_outlive_growth_and_the_store_and_write_through():
    store = DynamicAnimatedLineMeshStore()
    store.flush()
    store.add(point(1, 2), Vector4f(*RED), Vector4f(*RED), 0.0, 0.0, 3.0, 4.0)
    view = store.raw
    assert len(view) == 36
    view[35] = 99.0
    assert store.vertices[1]["_id"] == 99.0
    for i in range(500):
        store.add(point(i, i), Vector4f(*GREEN), Vector4f(*GREEN), 0.0, 0.0)
    del store
    gc.collect()
    # The old storage stays with the view, as it was when the store moved away from it.
    assert view[18] == 1.0 and view[35] == 99.0 and view[17] == 0.0


class WideStrideStore(DynamicAnimatedLineMeshStore):
    def get_stride_size(self):
        return 4000


class NarrowStrideStore(DynamicAnimatedLineMeshStore):
    def get_stride_size(self):
        return 8


def test_a_subclass_stride_never_sends_gl_or_a_view_past_the_records():
    store = WideStrideStore()
    store.flush()
    with pytest.raises(ValueError, match="cannot upload 2 records of 4000 bytes"):
        store.buffer_data()
    with pytest.raises(ValueError, match="reaches past"):
        store.raw
    narrow = NarrowStrideStore()
    narrow.flush()
    narrow.buffer_data()
    assert uploaded(narrow) == BEGIN_SENTINEL[:16]
    assert len(narrow.raw) == 4


def test_calls_on_itself_go_through_the_table():
    placed = []

    class Noting(DynamicAnimatedLineMeshStore):
        def add_vertex(self, v):
            placed.append(v["_endtype"])
            DynamicAnimatedLineMeshStore.add_vertex(self, v)

    store = Noting()
    store.flush()
    store.add(point(0, 0), Vector4f(), Vector4f(), 0.0, 0.0)
    store.buffer_data()
    # add() places without add_vertex; flush and buffer_data place their sentinels through it.
    assert placed == [-1.0, 1.0]
    assert len(uploaded(store)) == 216


def test_classes_refuse_pickling_and_document_their_signatures():
    trace_set = TimedTraceSet()
    for value in (DynamicAnimatedLineMeshStore(), trace_set):
        with pytest.raises(TypeError):
            pickle.dumps(value)
    assert DynamicAnimatedLineMeshStore.add.__doc__ == (
        "DynamicAnimatedLineMeshStore.add(self, Vector3 position, Vector4f color, Vector4f outline, "
        "float endtype, float time, float width=2.0, float id=0.0) -> void")
    assert DynamicAnimatedLineMeshStore.add_vertex.__doc__ == (
        "DynamicAnimatedLineMeshStore.add_vertex(self, AnimatedLineVertex v) -> void")
    assert TimedTraceSet.draw.__doc__ == "TimedTraceSet.draw(self, context, stage_setup) -> void"
    assert TimedTraceSet.add_line.__doc__ == (
        "TimedTraceSet.add_line(self, Vector3 p1, Vector3 p2, Vector4f color, Vector4f outline, float time, "
        "float width=2.0, float id=0.0) -> void")


# -- the set -------------------------------------------------------------------------------------------------

@pytest.fixture(scope="module")
def scene():
    return LineScene(100, 60)


def test_each_draw_uploads_its_batch_draws_one_strip_and_starts_empty(scene):
    trace_set = TimedTraceSet()
    program, vertex_array, store = parts_of(trace_set)
    pass_setup = held_objects(trace_set)[0]
    recorder = RecordingContext(scene.context)
    scene.render(lambda context, stage: trace_set.draw(recorder, stage),
                 lambda context, stage: trace_set.draw(recorder, stage))
    assert recorder.calls == [("draw", GL_LINE_STRIP_ADJACENCY, 2, pass_setup)] * 2
    assert uploaded(store) == BEGIN_SENTINEL + END_SENTINEL
    assert vertex_array_binding() == 0

    trace_set.begin_line(point(10, 10), Vector4f(*RED), Vector4f(*RED), 0.0)
    trace_set.add_to_line(point(20, 10), Vector4f(*RED), Vector4f(*RED), 0.0)
    trace_set.end_line(point(30, 10), Vector4f(*RED), Vector4f(*RED), 0.0)
    for i in range(3):
        trace_set.add_line(point(i, 40), point(i, 50), Vector4f(*GREEN), Vector4f(*GREEN), 0.0)
    scene.render(lambda context, stage: trace_set.draw(recorder, stage))
    assert recorder.calls[-1][2] == 11
    # add_line: two points, first and last, with the default width and id.
    data = uploaded(store)
    assert data[4 * 72:5 * 72] == record(point(0, 40), GREEN, GREEN, -1.0, 0.0)
    assert data[5 * 72:6 * 72] == record(point(0, 50), GREEN, GREEN, 1.0, 0.0)
    scene.render(lambda context, stage: trace_set.draw(recorder, stage))
    assert recorder.calls[-1][2] == 2


def vertex_array_binding():
    return int(GL.glGetIntegerv(GL.GL_VERTEX_ARRAY_BINDING))


@pytest.mark.parametrize("width", [1.0, 2.0, 3.0, 5.0, 8.0, 13.0])
def test_a_line_is_as_wide_as_its_points_with_the_outline_on_its_edges(scene, width):
    trace_set = TimedTraceSet()
    # Odd widths centred on a pixel row, even ones on the boundary between two.
    middle = 30.0 + 0.5 * (width % 2)
    trace_set.begin_line(point(10, middle), Vector4f(*RED), Vector4f(*BLUE), 0.0, width, 3.0)
    trace_set.end_line(point(90, middle), Vector4f(*RED), Vector4f(*BLUE), 0.0, width, 3.0)
    colors, ids = scene.render(trace_set.draw)
    rows = np.flatnonzero(covered(colors)[:, 50])
    assert len(rows) == width and rows.mean() + 0.5 == middle
    columns = np.flatnonzero(covered(colors)[30])
    assert (columns.min(), columns.max()) == (10, 89)
    # The outline is the outer pixel of either edge, or a quarter of the width on narrower lines.
    across = rows + 0.5 - middle
    outline = np.abs(across) > width / 2 - min(1.0, width / 4)
    assert (colors[rows[outline], 50] == [0, 0, 255, 255]).all()
    assert (colors[rows[~outline], 50] == [255, 0, 0, 255]).all()
    assert outline.sum() == (2 if width >= 3 else 0)
    assert set(ids[covered(colors)]) == {3.0} and (ids[~covered(colors)] == 0.0).all()


def test_each_half_of_a_segment_picks_its_nearer_point(scene):
    trace_set = TimedTraceSet()
    trace_set.begin_line(point(10, 30), Vector4f(*RED), Vector4f(*RED), 0.0, 6.0, 1.0)
    trace_set.add_to_line(point(50, 30), Vector4f(*GREEN), Vector4f(*GREEN), 0.0, 6.0, 2.0)
    trace_set.end_line(point(90, 30), Vector4f(*BLUE), Vector4f(*BLUE), 0.0, 6.0, 1234567.0)
    colors, ids = scene.render(trace_set.draw)
    np.testing.assert_array_equal(ids[30, [10, 29, 31, 50, 69, 71, 89]], [1, 1, 2, 2, 2, 1234567, 1234567])
    # Colours run from point to point.
    assert colors[30, 11, 0] > 240 and colors[30, 49, 1] > 230 and colors[30, 88, 2] > 240
    assert 100 < colors[30, 30, 0] < 155 and 100 < colors[30, 30, 1] < 155


TURNS = [0.0, 30.0, 90.0, 119.0, 121.0, 150.0, 175.0]


@pytest.mark.parametrize("turn", TURNS)
def test_joins_have_neither_gaps_nor_spikes(turn):
    scene = LineScene(120, 120)
    width = 9.0
    a = (15.0, 60.0)
    b = (60.0, 60.0)
    angle = math.radians(turn)
    c = (b[0] + 45.0 * math.cos(angle), b[1] + 45.0 * math.sin(angle))
    trace_set = TimedTraceSet()
    color, outline = Vector4f(*RED), Vector4f(*BLUE)
    trace_set.begin_line(point(*a), color, outline, 0.0, width, 5.0)
    trace_set.add_to_line(point(*b), color, outline, 0.0, width, 5.0)
    trace_set.end_line(point(*c), color, outline, 0.0, width, 5.0)
    colors, ids = scene.render(trace_set.draw)
    distance = distance_to_polyline([a, b, c], 120, 120)
    drawn = covered(colors)
    # Butt ends: away from the two ends, everything within the half width is drawn, and nothing beyond
    # it, except the miter's tip, at most twice the half width from the joint.
    ys, xs = np.mgrid[0:120, 0:120] + 0.5
    near_ends = (np.hypot(xs - a[0], ys - a[1]) < width) | (np.hypot(xs - c[0], ys - c[1]) < width)
    # At the joint a miter covers the whole disc of the half width; a bevel (past 120 degrees) the disc
    # its chord leaves.
    to_joint = np.hypot(xs - b[0], ys - b[1])
    inner_radius = width / 2 if turn <= 120 else width / 2 * math.cos(angle / 2)
    must_draw = (distance < width / 2 - 0.75) & ~near_ends & ((to_joint > width / 2) | (to_joint < inner_radius - 0.75))
    assert drawn[must_draw].all()
    assert not drawn[distance > width / 2 + 0.75 + (width / 2) * (to_joint < width)].any()
    # The outline runs along the edges only (and a bevel's edge): no segment draws its edge across the
    # other's body. Past 150 degrees the inner edges cross too far out for these segments, which overlap.
    if turn <= 150:
        deep = (distance < width / 2 - 1.75) & ~near_ends & ((to_joint > width / 2) | (turn <= 120))
        assert (colors[deep] == [255, 0, 0, 255]).all()
    assert set(ids[drawn]) == {5.0}


def test_polylines_are_not_joined_and_sentinels_draw_nothing(scene):
    trace_set = TimedTraceSet()
    color = Vector4f(*GREEN)
    trace_set.begin_line(point(10, 10), color, color, 0.0, 4.0, 1.0)
    trace_set.end_line(point(40, 10), color, color, 0.0, 4.0, 1.0)
    trace_set.begin_line(point(60, 50), color, color, 0.0, 4.0, 2.0)
    trace_set.add_to_line(point(90, 50), color, color, 0.0, 4.0, 2.0)
    # Left open: the end sentinel (at the origin) follows it.
    colors, ids = scene.render(trace_set.draw)
    distance = np.minimum(distance_to_polyline([(10, 10), (40, 10)], 100, 60),
                          distance_to_polyline([(60, 50), (90, 50)], 100, 60))
    assert not covered(colors)[distance > 2.5].any()
    assert covered(colors)[10, 10:40].all()
    assert covered(colors)[50, 62:88].all()


def test_a_point_that_is_not_finite_is_a_break(scene):
    trace_set = TimedTraceSet()
    color = Vector4f(*BLUE)
    points = [(10, 30), (30, 30), (float("nan"), 30), (60, 30), (90, 30)]
    trace_set.begin_line(point(*points[0]), color, color, 0.0, 4.0, 1.0)
    for p in points[1:-1]:
        trace_set.add_to_line(point(*p), color, color, 0.0, 4.0, 1.0)
    trace_set.add_to_line(point(70, float("inf")), color, color, 0.0, 4.0, 1.0)
    trace_set.end_line(point(*points[-1]), color, color, 0.0, 4.0, 1.0)
    colors, ids = scene.render(trace_set.draw)
    row = covered(colors)[30]
    assert row[10:30].all() and not row[30:].any()
    assert not covered(colors)[:28].any() and not covered(colors)[32:].any()


def test_points_show_when_time_reaches_them_and_fade_after(scene):
    trace_set = TimedTraceSet()
    color = Vector4f(*WHITE)
    trace_set.time_offset = 0.5
    trace_set.begin_line(point(10, 30), color, color, 0.0, 4.0, 1.0)
    trace_set.end_line(point(90, 30), color, color, 1.0, 4.0, 1.0)
    trace_set.add_line(point(10, 50), point(90, 50), color, color, 0.25, 4.0, 2.0)
    colors, ids = scene.render(trace_set.draw)
    # The first line has grown half way; the second, a quarter of a time unit old, is at three quarters.
    drawn = np.flatnonzero(covered(colors)[30])
    assert (drawn.min(), drawn.max()) == (10, 49)
    # White over transparent black: red is the blended alpha.
    assert colors[50, 50, 0] == pytest.approx(0.75 * 255, abs=1) and ids[50, 50] == 2.0
    assert colors[30, 11, 0] == pytest.approx((1 - (0.5 - 1.5 / 80)) * 255, abs=1)
    assert colors[30, 48, 0] == pytest.approx((1 - (0.5 - 38.5 / 80)) * 255, abs=1)
    assert trace_set.time_offset == 0.5
    trace_set.time_offset = 0.1
    assert trace_set.time_offset == 0.10000000149011612
    with pytest.raises(TypeError):
        trace_set.time_offset = "later"
    assert trace_set.time_offset == 0.10000000149011612


def test_a_segment_crossing_the_near_side_is_cut_there():
    scene = LineScene(80, 80, perspective_camera)
    trace_set = TimedTraceSet()
    color = Vector4f(*RED)
    # From 10 units ahead, a little below the centre, to 10 units behind the eye.
    trace_set.begin_line(Vector3(0.0, -2.0, -10.0), color, color, 0.0, 3.0, 8.0)
    trace_set.end_line(Vector3(0.0, -2.0, 10.0), color, color, 0.0, 3.0, 8.0)
    trace_set.add_line(Vector3(-5.0, 3.0, 10.0), Vector3(5.0, 3.0, 10.0), color, color, 0.0, 3.0, 9.0)
    colors, ids = scene.render(trace_set.draw)
    drawn = covered(colors)
    # A vertical band below the centre, from the far point (row 32) down to the image's bottom edge.
    rows, columns = np.nonzero(drawn)
    assert set(columns) <= {38, 39, 40, 41} and rows.max() == 31 and rows.min() == 0
    assert set(ids[drawn]) == {8.0}


def test_end_line_needs_an_open_line(scene):
    trace_set = TimedTraceSet()
    store = parts_of(trace_set)[2]
    color = Vector4f(*RED)
    with pytest.raises(ValueError, match="no polyline is open"):
        trace_set.end_line(point(1, 1), color, color, 0.0)
    trace_set.begin_line(point(1, 1), color, color, 0.0)
    trace_set.end_line(point(2, 1), color, color, 0.0)
    with pytest.raises(ValueError, match="no polyline is open"):
        trace_set.end_line(point(3, 1), color, color, 0.0)
    trace_set.begin_line(point(1, 1), color, color, 0.0)
    scene.render(trace_set.draw)
    # A draw closes the batch: nothing is open in the next one.
    with pytest.raises(ValueError):
        trace_set.end_line(point(3, 1), color, color, 0.0)
    trace_set.begin_line(point(1, 1), color, color, 0.0)
    trace_set.begin_line(point(5, 1), color, color, 0.0)
    trace_set.add_to_line(point(6, 1), color, color, 0.0)
    scene.render(trace_set.draw)
    assert len(uploaded(store)) == 5 * 72


def test_a_failing_draw_keeps_its_batch_for_the_next(scene):
    trace_set = TimedTraceSet()
    store = parts_of(trace_set)[2]
    color = Vector4f(*RED)
    trace_set.add_line(point(10, 10), point(20, 10), color, color, 0.0)
    with pytest.raises(AttributeError):
        trace_set.draw(scene.context, object())
    trace_set.add_line(point(10, 20), point(20, 20), color, color, 0.0)
    recorder = RecordingContext(scene.context)
    scene.render(lambda context, stage: trace_set.draw(recorder, stage))
    assert recorder.calls[0][2] == 7
    assert vertex_array_binding() == 0


FULL_STORE = """
from libc.limits cimport INT_MAX
from velk.scene.lines.timed_trace_set cimport DynamicAnimatedLineMeshStore

def fill_up(DynamicAnimatedLineMeshStore store):
    store.count = INT_MAX

def count(DynamicAnimatedLineMeshStore store):
    return store.count
"""


def test_a_store_that_holds_all_a_draw_can_count_takes_no_more(tmp_path_factory):
    from tests.cython_snippet import build_module
    reach = build_module("full_store", FULL_STORE, tmp_path_factory.mktemp("full_store"))
    store = DynamicAnimatedLineMeshStore()
    store.flush()
    reach.fill_up(store)
    with pytest.raises(OverflowError, match="holds 2147483647 records"):
        store.add(point(1, 1), Vector4f(), Vector4f(), 0.0, 0.0)
    with pytest.raises(OverflowError):
        store.buffer_data()
    assert reach.count(store) == 2 ** 31 - 1 and len(store.vertices) == 1
