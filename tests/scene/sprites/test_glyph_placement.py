"""Glyph lines placed by the billboard list: pixel quads to device units around a projected anchor or
from the viewport's top-left corner, one record per glyph, each a thousandth deeper than the last."""
import struct
from types import SimpleNamespace

import numpy as np
import pytest

from quallo.matrix4 import Matrix4
from quallo.rectanglef import Rectanglef
from quallo.vector2 import Vector2
from quallo.vector3 import Vector3
from quallo.vector4f import Vector4f
from tests.scene.sprites.conftest import screen_camera
from tests.scene.sprites.sprite_records import DEPTH_INDEX as DEPTH, floats_of, uploaded
from tests.scene.sprites.typefaces import HEADER, write_typeface
from velk.scene.sprites.billboard_list import BillboardList
from velk.scene.sprites.typeface_sheet import GlyphLine, TypefaceSheet

# One glyph, 10 x 20 pixels, whose quad runs from (0, -20) to (10, 0) in the line frame, advancing 12.
CHARACTERS = ["char id=65 x=0 y=0 width=10 height=20 xoffset=0 yoffset=0 xadvance=12 page=0"]
COLORS = (Vector4f(1, 0, 0, 1), Vector4f(0, 1, 0, 1), Vector4f(0, 0, 1, 0.5))


def single(value):
    return struct.unpack("f", struct.pack("f", value))[0]


@pytest.fixture(scope="module")
def sheet(tmp_path_factory):
    sheet = TypefaceSheet()
    sheet.load_file(write_typeface(tmp_path_factory.mktemp("face"), HEADER + CHARACTERS))
    return sheet


def close(actual, expected):
    np.testing.assert_allclose(np.array(actual, dtype=float), np.array(expected, dtype=float), atol=1e-6)


def camera_with_w(w, width=800, height=600):
    """Identity in x, y and z, with clip w = `w` for every point."""
    rows = [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, w]]
    return SimpleNamespace(view_projection=Matrix4.from_rows(rows), viewport=Rectanglef(0, 0, width, height),
                           logz_fcoef=0.1, near=1.0)


def corners(v):
    return (v["_pos_min"]["x"], v["_pos_min"]["y"], v["_pos_max"]["x"], v["_pos_max"]["y"])


def test_a_line_at_a_pixel_position_starts_at_the_viewport_top_left(sheet, fields):
    sprites = BillboardList()
    gl = GlyphLine(sheet, "AAA", 1.0, *COLORS)
    sprites.add_glyph_line2d(gl, screen_camera(800, 600), Vector2(0, 0), 0.5, 2.0, 9.0)
    sprites.add_glyph_line2d(gl=gl, orbit_camera=screen_camera(800, 600), pixel_offset=Vector2(100, -50),
                             rotation=0.0, layer=0.0, id=1.0)
    first_line, second_line = fields.store(sprites).vertices[:3], fields.store(sprites).vertices[3:]
    close([corners(v) for v in first_line],
          [(-1.0, 0.9333333, -0.975, 1.0), (-0.97, 0.9333333, -0.945, 1.0), (-0.94, 0.9333333, -0.915, 1.0)])
    assert [v["_depth"] for v in first_line] == [1.0, single(1.001), single(single(1.001) + 0.001)]
    assert {(v["_offset"]["x"], v["_offset"]["y"], v["_rotation"], v["_layer"], v["_id"])
            for v in first_line} == {(0.0, 0.0, 0.5, 2.0, 9.0)}
    # Texture, colours and scale are the glyph record's own.
    (record,) = fields.store(sprites).vertices[:1]
    assert floats_of(record)[7:23] == floats_of(fields.glyph_records(gl)[0])[7:23] and record["_scale"] == 1.0
    close([(v["_offset"]["x"], v["_offset"]["y"]) for v in second_line], [(0.25, -1 / 6)] * 3)


@pytest.mark.parametrize("w, depths", [
    (5.0, [5.0, single(5.001), single(single(5.001) + 0.001)]),
    (-2.0, [-2.0, single(-1.999), single(single(-1.999) + 0.001)]),
    # From 2**15 on a thousandth is below half a unit in the last place: the glyphs share one depth.
    (2.0 ** 15, [2.0 ** 15] * 3),
    (2.0 ** 14 + 1, [2.0 ** 14 + 1, 2.0 ** 14 + 1 + 2.0 ** -9, 2.0 ** 14 + 1 + 2 * 2.0 ** -9]),
])
def test_a_line_at_a_point_is_centred_there_and_its_glyphs_step_deeper(sheet, fields, w, depths):
    sprites = BillboardList()
    gl = GlyphLine(sheet, "AAA", 2.0, *COLORS)
    # Bounds (0, -40) to (68, 0): the line's centre is (34, -20) in its own pixels.
    assert (gl.offset_x, gl.offset_y) == (34.0, -20.0)
    anchor = Vector3(0.5 * w, -0.25 * w, 0.0)
    sprites.add_glyph_line(gl, camera_with_w(w), anchor, Vector2(100, 30), 0.0, 0.0, 4.0)
    held = fields.store(sprites).vertices
    assert [v["_depth"] for v in held] == depths
    close([corners(v) for v in held], [((x - 34) / 400, -20 / 300, (x + 20 - 34) / 400, 20 / 300) for x in (0, 24, 48)])
    assert {(round(v["_offset"]["x"], 6), round(v["_offset"]["y"], 6)) for v in held} == {(0.75, -0.15)}


def test_the_draw_sends_the_last_glyph_of_a_line_first(sheet, fields, context):
    from tests.gl_drawing import RenderTarget
    sprites = BillboardList()
    sprites.add_glyph_line(GlyphLine(sheet, "AAA", 1.0, *COLORS), camera_with_w(5.0), Vector3(), Vector2(), 0.0,
                           0.0, 1.0)
    store = fields.store(sprites)
    target = RenderTarget(8, 8)
    with target:
        sprites.draw(context, camera_with_w(5.0), sheet.textures[0])
    target.release()
    assert [r[0] for r in uploaded(store)] == pytest.approx([(24 - 17) / 400, (12 - 17) / 400, -17 / 400])


@pytest.mark.parametrize("call", ["add_glyph_line", "add_glyph_line2d"])
def test_lines_that_cannot_be_placed_add_nothing(sheet, fields, call):
    sprites = BillboardList()
    gl = GlyphLine(sheet, "AA", 1.0, *COLORS)

    def place(gl, camera):
        if call == "add_glyph_line":
            sprites.add_glyph_line(gl, camera, Vector3(), Vector2(), 0.0, 0.0, 1.0)
        else:
            sprites.add_glyph_line2d(gl, camera, Vector2(), 0.0, 0.0, 1.0)

    for wrong in (None, "AA", Vector2()):
        with pytest.raises(TypeError):
            place(wrong, screen_camera(8, 8))
    with pytest.raises(TypeError, match="'NoneType' object is not iterable"):
        place(GlyphLine.__new__(GlyphLine), screen_camera(8, 8))
    with pytest.raises(ZeroDivisionError, match="float division by zero"):
        place(gl, camera_with_w(1.0, width=0))
    if call == "add_glyph_line":
        with pytest.raises(ZeroDivisionError, match="float division by zero"):
            place(gl, camera_with_w(0.0))
    assert fields.store(sprites).vertices == []


def test_packed_and_mapping_records_place_alike_and_the_store_grows_for_longer_lines(sheet, fields, context):
    from tests.gl_drawing import RenderTarget
    camera = camera_with_w(3.0)
    placed = []
    for packed in (True, False):
        sprites = BillboardList()
        short, long = GlyphLine(sheet, "AA", 1.0, *COLORS), GlyphLine(sheet, "AAAAA", 0.5, *COLORS)
        if not packed:
            fields.forget_packed_records(short)
            fields.forget_packed_records(long)
        sprites.add_glyph_line(short, camera, Vector3(0.1, 0.2, 0), Vector2(3, 4), 0.25, 1.0, 2.0)
        target = RenderTarget(8, 8)
        with target:
            sprites.draw(context, camera, sheet.textures[0])
        target.release()
        # The next frame holds more glyphs than the store has held so far.
        sprites.add_glyph_line2d(long, camera, Vector2(5, -6), 0.5, 0.0, 3.0)
        sprites.add_glyph_line(short, camera, Vector3(), Vector2(), 0.0, 0.0, 4.0)
        assert fields.count(fields.store(sprites)) == 7
        placed.append([floats_of(v) for v in fields.store(sprites).vertices])
    packed_records, mapping_records = placed
    assert packed_records == mapping_records
    assert [r[-1] for r in packed_records] == [3.0] * 5 + [4.0] * 2
    assert [r[DEPTH] for r in packed_records] == [1.0, single(1.001), single(single(1.001) + 0.001),
                                                 packed_records[3][DEPTH], packed_records[4][DEPTH], 3.0,
                                                 single(3.001)]
