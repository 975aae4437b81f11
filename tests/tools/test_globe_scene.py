"""The globe scene's labels and markers: each view draws one whole where its eye sees the anchor past the
Earth ellipsoid and leaves it out where the Earth hides the anchor, as a segment test between eye and
anchor decides; near the Earth's rim such a label would otherwise show cut in two. The selection marker,
drawn over the labels, rings its satellite and leaves every label's letters clear, and every satellite a
view shows has its label drawn whole inside the view, clear of the frame over its edges."""
import math

import numpy as np
import pytest

from quallo.vector3 import Vector3
from tests.tools.tool_module import load_tool

R = 6378.137                                  # equatorial radius, km
B = R * math.sqrt(1.0 - 0.0818191908426 ** 2)  # polar radius, km
FAR = 30000.0
EYE_DISTANCE = 26000.0
WIDTH, HEIGHT = 480, 360
EARTH_IDS = (1.0, 2.0)                        # the Earth and its graticule


@pytest.fixture(scope="module")
def globe_scene():
    return load_tool("globe_scene")


@pytest.mark.parametrize("eye, point, hidden", [
    # Straight at the Earth from outside: in front of it, on its near and far face, behind it.
    ((FAR, 0, 0), (10000, 0, 0), False),
    ((FAR, 0, 0), (R, 0, 0), False),
    ((FAR, 0, 0), (-R, 0, 0), True),
    ((FAR, 0, 0), (-10000, 0, 0), True),
    # The line runs through the Earth, but the segment ends before it or points away from it.
    ((FAR, 0, 0), (R + 1.0, 0, 0), False),
    ((FAR, 0, 0), (2 * FAR, 0, 0), False),
    # Grazing the equator, where the radius is the equatorial one: touching is clear, a km inside is not.
    ((-FAR, R, 0), (FAR, R, 0), False),
    ((-FAR, R + 1.0, 0), (FAR, R + 1.0, 0), False),
    ((-FAR, R - 1.0, 0), (FAR, R - 1.0, 0), True),
    # Over the pole the Earth is flatter: a line 10 km under the equatorial radius passes above it,
    # one 10 km under the polar radius does not.
    ((-FAR, 0, R - 10.0), (FAR, 0, R - 10.0), False),
    ((-FAR, 0, B - 10.0), (FAR, 0, B - 10.0), True),
    ((0, 0, FAR), (0, 0, B), False),
    ((0, 0, FAR), (0, 0, -B), True),
    # The rim seen from the eye: its tangent point, a point beyond it on the tangent, and a point on the far
    # side seen through a point 0.1 % under the rim.
    ((FAR, 0, 0), (R * R / FAR, R * math.sqrt(1 - (R / FAR) ** 2), 0), False),
    ((FAR, 0, 0), (2 * R * R / FAR - FAR, 2 * R * math.sqrt(1 - (R / FAR) ** 2), 0), False),
    ((FAR, 0, 0), (2 * 0.999 * R * R / FAR - FAR, 2 * 0.999 * R * math.sqrt(1 - (R / FAR) ** 2), 0), True),
    # An eye inside the Earth sees nothing outside it, nor inside; a point seen from itself outside is clear.
    ((0, 0, 0), (FAR, 0, 0), True),
    ((1000, 2000, -3000), (-1000, 0, 500), True),
    ((0, 0, 0), (0, 0, 0), True),
    ((FAR, 0, 0), (FAR, 0, 0), False),
])
def test_the_earth_hides_a_point_when_the_segment_from_the_eye_runs_through_it(globe_scene, eye, point, hidden):
    assert globe_scene.hidden_by_earth(Vector3(*eye), Vector3(*point)) is hidden


@pytest.mark.parametrize("latitude, longitude", [(47.88, 11.08), (-25.89, 27.69), (89.9, 0.0), (0.0, -52.8)])
def test_a_point_on_the_ground_is_seen_from_above_and_hidden_from_the_far_side(globe_scene, latitude, longitude):
    ground = globe_scene.surface_point(math.radians(latitude), math.radians(longitude))
    above = globe_scene.surface_point(math.radians(latitude), math.radians(longitude), 20000.0)
    opposite = globe_scene.surface_point(math.radians(-latitude), math.radians(longitude + 180.0), 20000.0)
    assert not globe_scene.hidden_by_earth(above, ground)
    assert globe_scene.hidden_by_earth(opposite, ground)


@pytest.fixture(scope="module")
def scene(globe_scene, gl_context):
    return globe_scene.GlobeScene(24)


def view_beside_the_rim(globe_scene, scene, anchor, beyond):
    """A view of the Earth from EYE_DISTANCE whose eye sees `anchor` above the Earth on the screen, with
    `beyond` radians more than the largest angle (between the eye's and the anchor's directions) at
    which a sphere of the equatorial radius leaves it in sight: positive behind the rim, negative in
    front of it."""
    limit = math.acos(R / EYE_DISTANCE) + math.acos(min(1.0, R / anchor.magnitude()))
    latitude = math.asin(anchor.z / anchor.magnitude())
    view = globe_scene.SceneView("view", (0, 0, WIDTH, HEIGHT), scene, scene.ui, globe_scene.ScreenText(scene.font),
                                 distance=EYE_DISTANCE, azimuth=math.atan2(anchor.y, anchor.x),
                                 elevation=latitude - limit - beyond)
    view.camera.update()
    return view


def pick_ids(view):
    """The view's pick ids, rows from the top."""
    size = int(view.rectangle.height), int(view.rectangle.width)
    return np.frombuffer(view.target.id_texture.read_pixels(), np.float32).reshape(size)[::-1]


def colours(view):
    """The view's colours, rows from the top."""
    size = int(view.rectangle.height), int(view.rectangle.width), 4
    return np.frombuffer(view.target.color_texture.read_pixels(), np.uint8).reshape(size)[::-1]


@pytest.mark.parametrize("kind", ["satellite label", "station marker"])
def test_each_view_draws_a_label_or_marker_whole_or_not_at_all_by_its_own_eye(globe_scene, scene, kind):
    from velk.opengl.context import Context
    if kind == "satellite label":
        # A low satellite far enough north for an eye south of it to see it over the Earth's top.
        item = next(s for s in scene.satellites if s.radius < R + 2000.0 and s.position.z > 0.5 * s.radius)
        anchor, item_id = item.position, item.label_id
    else:
        item = scene.stations[0]
        anchor, item_id, lift = item.position, item.marker_id, 12
    # Both views draw the same scene in one frame; each decides by its own eye.
    behind = view_beside_the_rim(globe_scene, scene, anchor, math.radians(2.0))
    in_front = view_beside_the_rim(globe_scene, scene, anchor, math.radians(-2.0))
    if kind == "satellite label":
        # Where the view that draws it stands it; the other leaves it out and places it nowhere.
        lift = int(scene.label_offsets(in_front.camera)[item.index].y)
    context = Context()
    for view in (behind, in_front):
        view.draw_scene(context, scene)

    seen = pick_ids(in_front)
    assert (seen == item_id).sum() > 20
    hidden = pick_ids(behind)
    assert not (hidden == item_id).any()
    # Above its anchor, where it would be drawn, the view shows no Earth: drawn, it would show there in
    # part, cut by the rim.
    x, y = behind.application_pixel(anchor)
    assert 0 <= x < WIDTH and lift <= y < HEIGHT
    assert hidden[y - lift, x] not in EARTH_IDS


@pytest.mark.parametrize("size, distance, beside, above, target_selected", [
    # The demo's two views at 960 x 600. The main view from afar, where another satellite is seen a few
    # pixels from the selected one, its label just where the marker lies, and one 46 pixels from the left
    # edge, under half its label's width; and the close-up, looking at the selected satellite from above it
    # and a little aside (the angles count from its direction).
    ((672, 600), 26000.0, math.radians(30.0), math.radians(32.0), False),
    ((288, 300), 2500.0, 0.5, 0.3, True),
], ids=["main view", "close-up"])
def test_the_selection_marker_rings_its_satellite_and_every_label_lies_whole_in_its_view(
        globe_scene, scene, monkeypatch, size, distance, beside, above, target_selected):
    from quallo.vector2f import Vector2f
    from velk.opengl.context import Context
    from velk.scene.sprites.sprite_atlas import Sprite
    selected = scene.selected
    position = selected.position
    if target_selected:
        beside += math.atan2(position.y, position.x)
        above += math.asin(position.z / position.magnitude())
    view = globe_scene.SceneView("view", (0, 0) + size, scene, scene.ui, globe_scene.ScreenText(scene.font),
                                 distance=distance, azimuth=beside, elevation=above,
                                 target=position if target_selected else None)
    view.camera.update()
    context = Context()
    view.draw_scene(context, scene)
    marked, marked_colours = pick_ids(view), colours(view)
    # The same frame with the marker's picture empty: the labels lie as they did, each drawn whole.
    picture = scene.selection_marker
    monkeypatch.setattr(scene, "selection_marker", Sprite(picture.texture_bounds_min, picture.texture_bounds_max,
                                                          Vector2f(0.0, 0.0), Vector2f(0.0, 0.0)))
    view.draw_scene(context, scene)
    unmarked = pick_ids(view)

    # The marker is what changed; it answers as the selected satellite, all around where that is seen.
    marker = (marked != unmarked) | (marked_colours != colours(view)).any(axis=2)
    rows, columns = np.nonzero(marker)
    assert len(rows) > 50 and (marked[marker] == selected.body_id).all()
    x, y = view.application_pixel(position)
    assert columns.min() < x - 8 and columns.max() > x + 8 and rows.min() < y - 8 and rows.max() > y + 8
    if not target_selected:
        # The view shows what it stands for: another satellite seen within the marker.
        others = [view.application_pixel(s.position) for s in scene.satellites if s is not selected]
        assert any(columns.min() <= ox <= columns.max() and rows.min() <= oy <= rows.max() for ox, oy in others)

    # Every satellite whose body the view shows is named; a label cut by an edge would reach into the frame.
    label_ids = [s.label_id for s in scene.satellites]
    drawn = set(np.unique(unmarked[np.isin(unmarked, label_ids)]))
    shown = [s for s in scene.satellites if (unmarked == s.body_id).any()]
    assert selected in shown and len(shown) >= 2
    assert {s.label_id for s in shown} <= drawn
    border, (width, height) = globe_scene.FRAME_BORDER, size
    for label_id in drawn:
        rows, columns = np.nonzero(unmarked == label_id)
        assert border <= columns.min() and columns.max() < width - border, "%s leaves the view at a side" % (
            scene.describe(label_id))
        assert border <= rows.min() and rows.max() < height - border, "%s leaves the view at the top or bottom" % (
            scene.describe(label_id))
        box = marker[rows.min():rows.max() + 1, columns.min():columns.max() + 1]
        assert not box.any(), "the marker covers %s" % scene.describe(label_id)
