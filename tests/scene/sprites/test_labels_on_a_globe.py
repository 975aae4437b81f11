"""Labels drawn over a globe: a flat label anchored on the visible surface near the limb is drawn
whole although the surface bulges nearer than its anchor within its extent, while the label of a point
on the far side stays hidden behind the globe."""
import math

import numpy as np
import pytest

from quallo.transform import Transform
from quallo.vector2 import Vector2
from quallo.vector3 import Vector3
from quallo.vector4f import Vector4f
from velk.opengl.context import Context
from velk.resource import get_path
from velk.scene.renderable.crowned_orb import CrownedOrb
from velk.scene.sprites.billboard_list import BillboardList
from velk.scene.sprites.typeface_sheet import GlyphLine, TypefaceSheet
from tests.scene.renderable import scene as orb_scene
from tests.scene.renderable.scene import EARTH_ECCENTRICITY, EARTH_RADIUS, save_picture, stage_setup

SIZE = 256
ORB_ID, LABEL_ID = 7.0, 5.0
WHITE, CLEAR = Vector4f(1.0, 1.0, 1.0, 1.0), Vector4f(0.0, 0.0, 0.0, 0.0)


@pytest.fixture(scope="module")
def globe(monkeypatch_module):
    monkeypatch_module.setattr(orb_scene, "WIDTH", SIZE)
    monkeypatch_module.setattr(orb_scene, "HEIGHT", SIZE)
    stage = stage_setup(20000.0, 0.0, 0.0)
    sheet = TypefaceSheet()
    sheet.load_file(get_path("fonts\\dejavu_sans.fnt"))
    orb = CrownedOrb(EARTH_ECCENTRICITY, EARTH_RADIUS, 6, Vector4f(0.0, 0.0, 1.0, 1.0))
    return stage, sheet, orb


@pytest.fixture(scope="module")
def monkeypatch_module():
    mp = pytest.MonkeyPatch()
    yield mp
    mp.undo()


def surface_point(camera, degrees):
    """The point of the orb's equator `degrees` round from the point nearest the eye, towards screen
    right: 0 faces the eye, the limb lies near 71, 180 is straight behind."""
    eye = camera.eye
    d = math.hypot(eye.x, eye.y)
    facing = (eye.x / d, eye.y / d)
    side = (facing[1], -facing[0])
    a = math.radians(degrees)
    x = math.cos(a) * facing[0] + math.sin(a) * side[0]
    y = math.cos(a) * facing[1] + math.sin(a) * side[1]
    return Vector3(EARTH_RADIUS * x, EARTH_RADIUS * y, 0.0)


def label_ids(globe, degrees, depth_pull=None):
    """Draw the orb and a wide label anchored `degrees` round its equator; the pick ids of the picture's
    middle row, left to right, and the columns the label's ink covers there when drawn alone."""
    stage, sheet, orb = globe
    camera = stage.camera
    labels = BillboardList()
    if depth_pull is not None:
        labels.depth_pull = depth_pull
    line = GlyphLine(sheet, "WWWWW", 0.35, WHITE, CLEAR, CLEAR)
    context = Context()
    context.begin_scene(stage)
    orb.draw(context, stage, Transform(), ORB_ID)
    labels.add_glyph_line(line, camera, surface_point(camera, degrees), Vector2(0.0, 0.0), 0.0, 0.0, LABEL_ID)
    labels.draw(context, camera, sheet.textures[0])
    context.end_scene()
    save_picture(stage, "/tmp/labels_on_a_globe_%d_%s.png" % (degrees, depth_pull))
    row = [stage.frame_buffer.get_pixel_id(x, SIZE // 2) for x in range(SIZE)]
    context.reset_state()
    return row


def test_a_label_on_the_visible_surface_near_the_limb_is_drawn_whole(globe):
    whole = label_ids(globe, 62.0)
    columns = [x for x, i in enumerate(whole) if i == LABEL_ID]
    assert columns, "the label left no pick id on its row"
    assert ORB_ID in whole
    # At its anchor's own depth the globe, bulging towards the eye, cuts the glyphs on its near side.
    cut = label_ids(globe, 62.0, depth_pull=0.0)
    cut_columns = [x for x, i in enumerate(cut) if i == LABEL_ID]
    assert max(cut_columns) < max(columns) - 10
    # Drawn whole, the label's ink runs from its glyphs out past the limb to its glyphs over the disc.
    anchor_x = (min(columns) + max(columns)) / 2
    assert min(columns) < anchor_x - 20 and max(columns) > anchor_x + 20
    assert whole[max(columns) + 3] == ORB_ID


@pytest.mark.parametrize("degrees", [180.0, 140.0])
def test_the_label_of_a_point_on_the_far_side_stays_hidden(globe, degrees):
    row = label_ids(globe, degrees)
    assert LABEL_ID not in row
    assert ORB_ID in row


@pytest.mark.parametrize("pull, error", [(1.0, ValueError), (-0.1, ValueError), (math.nan, ValueError),
                                         (None, TypeError)])
def test_a_pull_outside_zero_to_one_is_refused_before_anything_is_drawn(globe, pull, error):
    stage, sheet, _ = globe
    labels = BillboardList()
    with pytest.raises(error):
        labels.depth_pull = pull
        labels.draw(Context(), stage.camera, sheet.textures[0])
