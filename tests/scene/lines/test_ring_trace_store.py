import ctypes
import gc
import pickle
import struct

import numpy as np
import pytest
from OpenGL import GL

from quallo.quaternion import Quaternion
from quallo.transform import Transform
from quallo.vector3 import Vector3
from quallo.vector4f import Vector4f
from tests.gl_queries import buffer_bytes, vertex_attribute
from tests.scene.lines.line_scene import (LineScene, RecordingContext, attributes_seen_by_a_shader, covered,
                                          float4, held_objects, point, position_bytes)
from tests.unraisable import unraisable_reports
from velk.opengl.buffers.mesh_store import MeshStore
from velk.opengl.gl_errors import GlError
from velk.scene.lines.ring_trace_store import CyclicLine, CyclicLineMeshStore

RED, GREEN, BLUE, WHITE = (1.0, 0.0, 0.0, 1.0), (0.0, 1.0, 0.0, 1.0), (0.0, 0.0, 1.0, 1.0), (1.0, 1.0, 1.0, 1.0)
GL_LINE_STRIP_ADJACENCY = 0x000B
ZERO = (0.0, 0.0, 0.0, 0.0)


def record(position, color=ZERO, outline=ZERO, id=0.0):
    """The 60 bytes of one ring record, packed here field by field."""
    return position_bytes(position) + float4(color) + float4(outline) + struct.pack("<f", id)


def uploaded(store):
    return buffer_bytes(GL.GL_ARRAY_BUFFER, store.gl_id)


def parts_of(line):
    pass_setup, raster_config, program, vertex_array, vertex_description, mesh_store, index_buffer = \
        held_objects(line)
    return pass_setup, vertex_array, mesh_store, index_buffer


def indices_of(index_buffer):
    return list(np.frombuffer(buffer_bytes(GL.GL_ELEMENT_ARRAY_BUFFER, index_buffer.gl_id), np.uint32))


# Five points, each with its own colours and id: P(i) is the full record of point i.
POINTS = [(Vector3(10.0 * i + 0.125, -3.0 * i, 6378137.5 + i), (0.1 * i, 0.2, 0.3, 1.0), (1.0, 0.5, 0.1 * i, 0.5),
           100.0 + i) for i in range(1, 6)]


def P(i):
    return record(*POINTS[i - 1])


def I1():
    return record(POINTS[0][0])


def test_a_ring_writes_each_point_twice_downwards_and_uploads_the_whole_ring_once():
    store = CyclicLineMeshStore(4)
    assert isinstance(store, MeshStore) and store.get_stride_size() == 60
    default = record(Vector3())
    assert bytes(store.raw) == default * 4 and uploaded(store) == b""
    store.buffer_data()
    expected = [  # CPU slots, GPU slots after each point
        ([I1(), I1(), I1(), P(1)], [P(1), I1(), I1(), P(1)]),
        ([I1(), I1(), P(2), P(1)], [P(1), I1(), P(2), P(2)]),
        ([I1(), P(3), P(2), P(1)], [P(1), P(3), P(3), P(2)]),
        ([P(4), P(3), P(2), P(1)], [P(4), P(4), P(3), P(2)]),
        ([P(4), P(3), P(2), P(5)], [P(5), P(4), P(3), P(5)]),
    ]
    for (position, color, outline, id), (cpu, gpu) in zip(POINTS, expected):
        store.add(position, Vector4f(*color), Vector4f(*outline), id)
        assert bytes(store.raw) == b"".join(cpu)
        assert uploaded(store) == b"".join(gpu)
    assert store.vertices[3]["_id"] == 105.0 and len(store.raw) == 60
    # Float 15 i + 14 is the id of slot i.
    assert list(store.raw[14::15]) == [104.0, 103.0, 102.0, 105.0]


def test_add_vertex_writes_the_record_as_given_and_a_ring_of_one_keeps_its_slot():
    store = CyclicLineMeshStore(1)
    given = dict(store.vertices[0], _id=7.0, _color={"x": 1, "y": 2, "z": 3, "w": 4})
    given["_position"] = {"hi": {"x": 5.0, "y": 6.0, "z": 7.0}, "lo": {"x": 0.0, "y": 0.0, "z": 0.0}}
    store.add_vertex(given)
    store.add_vertex(dict(given, _id=8.0))
    assert store.vertices == [dict(given, _id=8.0)]
    assert uploaded(store) == record(Vector3(5, 6, 7), (1, 2, 3, 4), ZERO, 8.0)


@pytest.mark.parametrize("value, error, message", [
    (2.5, TypeError, "Expected a mapping, got float"),
    ({"_color": {}}, ValueError, "No value specified for struct attribute '_position'"),
    ({"_position": {"hi": {"x": 0, "y": 0, "z": 0}, "lo": {"x": 0, "y": 0}}}, ValueError,
     "No value specified for struct attribute 'z'"),
])
def test_a_bad_record_writes_nothing(value, error, message):
    store = CyclicLineMeshStore(3)
    with pytest.raises(error, match=message):
        store.add_vertex(value)
    with pytest.raises(TypeError):
        store.add(Vector3(), (1, 0, 0, 1), Vector4f(), 1.0)
    with pytest.raises(TypeError):
        store.add(Vector3(), Vector4f(), Vector4f(), "id")
    assert bytes(store.raw) == record(Vector3()) * 3 and uploaded(store) == b""


def test_reinitialize_and_resize():
    store = CyclicLineMeshStore(4)
    store.reinitialize(Vector3(1, 2, 3))
    assert uploaded(store) == record(Vector3(1, 2, 3)) * 4
    # Initialised already: the next point is written without moving the others.
    store.add(Vector3(9, 9, 9), Vector4f(*RED), Vector4f(*RED), 1.0)
    assert bytes(store.raw) == record(Vector3(1, 2, 3)) * 3 + record(Vector3(9, 9, 9), RED, RED, 1.0)
    before = uploaded(store)
    store.resize(6)
    assert bytes(store.raw) == record(Vector3()) * 6 and uploaded(store) == before
    # The next point initialises the new ring at itself, uploads it whole and goes to the top slot.
    store.add(Vector3(4, 5, 6), Vector4f(*GREEN), Vector4f(*BLUE), 2.0)
    at = record(Vector3(4, 5, 6))
    written = record(Vector3(4, 5, 6), GREEN, BLUE, 2.0)
    assert uploaded(store) == written + at * 4 + written


@pytest.mark.parametrize("capacity", [0, -1, -7])
def test_a_ring_without_slots_is_refused(capacity):
    with pytest.raises(ValueError, match="a ring holds 1 to"):
        CyclicLineMeshStore(capacity)
    store = CyclicLineMeshStore(2)
    with pytest.raises(ValueError, match="a ring holds 1 to"):
        store.resize(capacity)
    store.add(Vector3(1, 1, 1), Vector4f(*RED), Vector4f(*RED), 3.0)
    assert len(store.vertices) == 2 and len(uploaded(store)) == 120


def test_a_failed_initial_upload_is_reported_and_tried_again():
    class Failing(CyclicLineMeshStore):
        fail = True

        def buffer_data(self):
            if self.fail:
                raise RuntimeError("no room")
            CyclicLineMeshStore.buffer_data(self)

    store = Failing(3)
    with unraisable_reports() as reports:
        # The GL buffer holds no ring, so the point cannot be sent after it.
        with pytest.raises(RuntimeError, match="holds 0 records of the ring.s 3"):
            store.add(Vector3(1, 1, 1), Vector4f(*RED), Vector4f(*RED), 1.0)
    assert [(r.operation, r.error_type) for r in reports] == [
        ("velk.scene.lines.ring_trace_store.CyclicLineMeshStore._initialize", RuntimeError)]
    store.fail = False
    store.add(Vector3(2, 2, 2), Vector4f(*GREEN), Vector4f(*GREEN), 2.0)
    # Still uninitialised, so the second point moved every position onto itself, into the same slot.
    written = record(Vector3(2, 2, 2), GREEN, GREEN, 2.0)
    assert uploaded(store) == written + record(Vector3(2, 2, 2)) + written


def test_a_failed_full_upload_is_an_error_naming_it():
    store = CyclicLineMeshStore(3)
    # An error flag raised around the upload, as running out of room would raise it; straight through
    # libGL, past PyOpenGL's own checking.
    ctypes.CDLL("libGL.so.1").glEnable(0xDEAD)
    with pytest.raises(GlError, match=r"CyclicLineMeshStore.buffer_data \(3 records\)"):
        store.buffer_data()
    with pytest.raises(RuntimeError, match="holds 0 records"):
        store.buffer_sub_data()


def test_raw_views_stay_safe_across_resize_and_destruction():
    store = CyclicLineMeshStore(2)
    view = store.raw
    view[14] = 5.0
    assert store.vertices[0]["_id"] == 5.0
    store.resize(300)
    del store
    gc.collect()
    # The view keeps the records it was laid over.
    assert len(view) == 30 and view[14] == 5.0


def test_the_line_declares_its_record_and_a_shader_reads_it():
    line = CyclicLine(2)
    pass_setup, vertex_array, store, index_buffer = parts_of(line)
    for (position, color, outline, id) in POINTS[:3]:
        line.add_to_line(position, Vector4f(*color), Vector4f(*outline), id)
    layout = [(0, 3), (1, 3), (2, 4), (3, 4), (4, 1)]
    seen = attributes_seen_by_a_shader(vertex_array, 5, layout)
    rows = np.frombuffer(uploaded(store), np.float32).reshape(5, 15)
    offsets = [0, 3, 6, 10, 14]
    for (location, components), offset in zip(layout, offsets):
        np.testing.assert_array_equal(seen[location], rows[:, offset:offset + components])
        assert vertex_attribute(vertex_array, location)[:6] == (True, components, GL.GL_FLOAT, False, 60,
                                                                 4 * offset)
    # Slots 4, 3, 2 took points 1 to 3, each with its copy in the slot above (slot 4's in slot 0).
    np.testing.assert_array_equal(seen[4][:, 0], [101.0, 0.0, 103.0, 103.0, 102.0])


@pytest.fixture(scope="module")
def scene():
    return LineScene(100, 40)


def drawn_line(scene, line, transform=None):
    recorder = RecordingContext(scene.context)
    colors, ids = scene.render(lambda context, stage: line.draw(recorder, stage, transform or Transform()))
    return recorder.calls, colors, ids


def add_points(line, xs, y=20.0):
    for x in xs:
        line.add_to_line(point(x, y), Vector4f(*RED), Vector4f(*BLUE), float(x))


@pytest.mark.parametrize("segments, points, first, ids", [
    # A line of one segment: the window of four slots from `first` shows the newest segment only.
    (1, [10, 30, 50, 70, 90], 3, {90.0, 70.0}),
    (1, [10, 30, 50], 1, {50.0, 30.0}),
    # One point: nothing but a segment of no length.
    (1, [10], 3, set()),
    (3, [10, 30, 50, 70, 90], 1, {90.0, 70.0, 50.0, 30.0}),
    (6, [10, 30, 50], 6, {50.0, 30.0, 10.0}),
    # No segments: a window of fewer than four slots draws nothing.
    (0, [10, 30, 50], 0, set()),
    (-2, [10, 30, 50], 0, set()),
])
def test_a_draw_shows_the_newest_segments(scene, segments, points, first, ids):
    line = CyclicLine(segments)
    pass_setup, vertex_array, store, index_buffer = parts_of(line)
    n = segments + 3
    assert indices_of(index_buffer) == list(range(n)) + list(range(n - 1))
    add_points(line, points)
    calls, colors, picked = drawn_line(scene, line)
    assert calls == [("draw_subset", GL_LINE_STRIP_ADJACENCY, first, n, pass_setup)]
    assert set(picked[covered(colors)]) == ids
    if ids:
        # From the newest point back to the oldest shown, two pixels wide.
        drawn = np.flatnonzero(covered(colors)[20])
        assert (drawn.min(), drawn.max()) == (min(ids), max(ids) - 1)
        assert covered(colors)[:, int(min(ids)) + 1].sum() == 2
    # A second draw without a new point draws the same.
    assert (drawn_line(scene, line)[1] == colors).all()


def test_width_reaches_the_shader_and_survives_resize(scene):
    line = CyclicLine(4)
    line.width = 5
    assert line.width == 5.0
    add_points(line, [20, 40, 60, 80], y=20.5)
    colors = drawn_line(scene, line)[1]
    column = colors[:, 50]
    np.testing.assert_array_equal(np.flatnonzero(covered(colors)[:, 50]), [18, 19, 20, 21, 22])
    assert (column[[18, 22]] == [0, 0, 255, 255]).all() and (column[19:22] == [255, 0, 0, 255]).all()
    line.resize(2)
    pass_setup, vertex_array, store, index_buffer = parts_of(line)
    assert indices_of(index_buffer) == [0, 1, 2, 3, 4, 0, 1, 2, 3]
    # Resized: the old line is gone at once, and a new one starts at the next point.
    calls, colors, ids = drawn_line(scene, line)
    assert calls[0][2:4] == (4, 5) and not covered(colors).any()
    add_points(line, [10, 30, 50, 70], y=20.5)
    calls, colors, ids = drawn_line(scene, line)
    assert set(ids[covered(colors)]) == {70.0, 50.0, 30.0} and covered(colors)[:, 40].sum() == 5
    assert line.width == 5.0


def test_the_transform_places_the_line_and_reinitialize_collapses_it(scene):
    line = CyclicLine(3)
    add_points(line, [10, 20, 30], y=0.0)
    moved = Transform(Vector3(40.0, 20.0, 0.0), Quaternion())
    colors, ids = drawn_line(scene, line, moved)[1:]
    drawn = np.flatnonzero(covered(colors)[20])
    assert (drawn.min(), drawn.max()) == (50, 69) and covered(colors)[:, 60].sum() == 2
    line.reinitialize(point(50, 20))
    assert not covered(drawn_line(scene, line)[1]).any()
    add_points(line, [60])
    colors, ids = drawn_line(scene, line)[1:]
    drawn = np.flatnonzero(covered(colors)[20])
    assert (drawn.min(), drawn.max()) == (50, 59) and ids[20, 58] == 60.0


def test_a_point_that_is_not_finite_breaks_the_trail(scene):
    line = CyclicLine(10)
    add_points(line, [10, 20, 30])
    line.add_to_line(point(float("nan"), 20), Vector4f(*RED), Vector4f(*RED), 1.0)
    add_points(line, [60, 70, 80])
    colors, ids = drawn_line(scene, line)[1:]
    assert set(ids[covered(colors)]) == {80.0, 70.0, 60.0, 30.0, 20.0, 10.0}
    assert not covered(colors)[:, 30:60].any()


@pytest.mark.parametrize("segments", [-3, -100, 2 ** 31 - 3])
def test_a_length_without_a_ring_is_refused(segments):
    with pytest.raises(ValueError, match="a ring holds 1 to"):
        CyclicLine(segments)
    line = CyclicLine(2)
    with pytest.raises(ValueError, match="a ring holds 1 to"):
        line.resize(segments)
    add_points(line, [10, 30, 50])
    assert len(parts_of(line)[2].vertices) == 5


def test_argument_errors_name_their_argument(scene):
    line = CyclicLine(1)
    with pytest.raises(TypeError, match="'p'"):
        line.add_to_line(None, Vector4f(), Vector4f(), 1.0)
    with pytest.raises(TypeError, match="'outline'"):
        line.add_to_line(Vector3(), Vector4f(), Vector3(), 1.0)
    with pytest.raises(TypeError, match="'position'"):
        line.reinitialize(None)
    with pytest.raises(TypeError, match="'transform'"):
        line.draw(scene.context, scene.stage, None)
    with pytest.raises(TypeError):
        CyclicLine("three")
    with pytest.raises(TypeError):
        CyclicLine()
    for value in (line, CyclicLineMeshStore(2)):
        with pytest.raises(TypeError):
            pickle.dumps(value)
    assert CyclicLine.draw.__doc__ == "CyclicLine.draw(self, context, stage_setup, Transform transform) -> void"
    assert CyclicLineMeshStore.add.__doc__ == (
        "CyclicLineMeshStore.add(self, Vector3 position, Vector4f color, Vector4f outline, float id) -> void")


class HeldLine(CyclicLine):
    pass


def test_a_line_is_collectable():
    line = HeldLine(2)
    assert len(held_objects(line)) == 8
    line.cycle = line
    del line
    assert gc.collect() > 0
