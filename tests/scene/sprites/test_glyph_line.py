"""Glyph lines: pen steps with kerning, quads in the line frame, bounds, records and missing characters."""
import pickle

import numpy as np
import pytest

from quallo.vector4f import Vector4f
from velk.scene.sprites.typeface_sheet import Glyph, GlyphLine, TypefaceSheet
from tests.scene.sprites.typefaces import HEADER, write_typeface
from tests.unraisable import unraisable_reports

# A with xoffset 1, width 10, height 12, advance 11, and kerning -2 before V; V with width 9, height 12.
# Loaded, A's yoffset becomes -(12 + 2) = -14 and V's -(12 + 1) = -13.
CHARACTERS = ["char id=65 x=0 y=0 width=10 height=12 xoffset=1 yoffset=2 xadvance=11 page=0",
              "char id=86 x=16 y=4 width=9 height=12 xoffset=0 yoffset=1 xadvance=10 page=0",
              "char id=63 x=32 y=0 width=6 height=12 xoffset=0 yoffset=2 xadvance=7 page=0",
              "kerning first=65 second=86 amount=-2",
              "kerning first=63 second=86 amount=-1"]

WHITE, BLACK, RED = (1.0, 1.0, 1.0, 1.0), (0.0, 0.0, 0.0, 1.0), (1.0, 0.0, 0.0, 0.5)


def sheet_with(folder, padding="0,0,0,0", characters=CHARACTERS):
    sheet = TypefaceSheet()
    sheet.load_file(write_typeface(folder, ['info face="Test" padding=%s' % padding] + HEADER[1:] + characters))
    return sheet


@pytest.fixture
def sheet(tmp_path):
    return sheet_with(tmp_path)


def line(sheet, text, scaling=1.0, colors=(WHITE, BLACK, RED)):
    return GlyphLine(sheet, text, scaling, *(Vector4f(*c) for c in colors))


@pytest.fixture
def records(typeface_fields):
    """The records of a line, which the billboard list reads through the declaration file."""
    return lambda gl: typeface_fields.line_fields(gl)["vertices"]


@pytest.fixture
def corners(records):
    return lambda gl: [((r["_pos_min"]["x"], r["_pos_min"]["y"]), (r["_pos_max"]["x"], r["_pos_max"]["y"]))
                       for r in records(gl)]


# (text, scaling, padding, quad corners, (width, height, offset_x, offset_y))
LAYOUTS = [
    ("A", 1.0, "0,0,0,0", [((0, -14), (10, -2))], (10, 14, 5, -7)),
    ("AV", 1.0, "0,0,0,0", [((0, -14), (10, -2)), ((8, -13), (17, -1))], (17, 14, 8.5, -7)),
    ("A", 2.0, "0,0,0,0", [((0, -28), (20, -4))], (20, 28, 10, -14)),
    # The sheet's padding moves the line left unscaled: by 3, not by 6.
    ("A", 2.0, "0,3,0,0", [((-3, -28), (17, -4))], (20, 28, 7, -14)),
    ("VA", 0.5, "0,0,0,0", [((0, -6.5), (4.5, -0.5)), ((5.5, -7), (10.5, -1))], (10.5, 7, 5.25, -3.5)),
]


@pytest.mark.parametrize("text, scaling, padding, quads, bounds", LAYOUTS)
def test_layout(tmp_path, corners, records, text, scaling, padding, quads, bounds):
    gl = line(sheet_with(tmp_path, padding), text, scaling)
    assert corners(gl) == quads
    assert (gl.width, gl.height, gl.offset_x, gl.offset_y) == bounds
    assert [r["_scale"] for r in records(gl)] == [scaling] * len(text)


def test_records_carry_the_line_colours_and_the_glyph_texture(sheet, records):
    gl = line(sheet, "AV")
    v = sheet.glyphs[86]
    record = records(gl)[1]
    assert list(record) == ["_pos_min", "_pos_max", "_offset", "_rotation", "_tex_min", "_tex_max", "_color",
                            "_outline_color", "_glow_color", "_depth", "_scale", "_layer", "_id"]
    assert record == {
        "_pos_min": {"x": 8.0, "y": -13.0}, "_pos_max": {"x": 17.0, "y": -1.0}, "_offset": {"x": 0.0, "y": 0.0},
        "_rotation": 0.0, "_tex_min": {"x": v.u, "y": v.v}, "_tex_max": {"x": v.u2, "y": v.v2},
        "_color": dict(zip("xyzw", WHITE)), "_outline_color": dict(zip("xyzw", BLACK)),
        "_glow_color": dict(zip("xyzw", RED)), "_depth": 0.0, "_scale": 1.0, "_layer": 0.0, "_id": 0.0}
    # The glyph's lower-left corner samples its lower edge in GL rows: V lies at rows 4..16 from the top.
    assert record["_tex_min"]["y"] == np.float32(1 - 16 / 32)
    assert record["_tex_max"]["y"] == np.float32(1 - 4 / 32)


def test_the_line_holds_its_sheet_and_colours_but_copies_values_into_records(sheet, typeface_fields):
    color = Vector4f(*WHITE)
    gl = GlyphLine(sheet, "A", 1.5, color, Vector4f(*BLACK), Vector4f(*RED))
    held = typeface_fields.line_fields(gl)
    assert held["font"] is sheet and held["color"] is color
    assert (held["scaling"].x, held["scaling"].y) == (1.5, 1.5)
    assert held["glyphs"] == [sheet.glyphs[65]] and len(held["vertices"]) == 1
    color.x = 0.25
    assert typeface_fields.line_fields(gl)["vertices"][0]["_color"]["x"] == 1.0
    gl.set_text("A")
    assert typeface_fields.line_fields(gl)["vertices"][0]["_color"]["x"] == 0.25


def test_set_text_replaces_records_and_bounds(sheet, corners, records):
    gl = line(sheet, "AV")
    gl.set_text("V")
    assert corners(gl) == [((-0.0, -13), (9, -1))] and (gl.width, gl.offset_x) == (9, 4.5)
    with pytest.raises(IndexError):
        gl.set_text("")
    assert records(gl) == [] and (gl.width, gl.height, gl.offset_x, gl.offset_y) == (9, 13, 4.5, -6.5)
    with pytest.raises(IndexError):
        line(sheet, "")


def test_a_character_without_glyph_is_drawn_as_the_replacement(sheet, typeface_fields, corners):
    gl = line(sheet, "A\u00e9V")
    question = sheet.glyphs[63]
    assert typeface_fields.line_fields(gl)["glyphs"] == [sheet.glyphs[65], None, sheet.glyphs[86]]
    record = typeface_fields.line_fields(gl)["vertices"][1]
    assert (record["_tex_min"]["x"], record["_tex_max"]["x"]) == (question.u, question.u2)
    # Pen: A advances 11 (no kerning before "?"), "?" advances 7 and kerns -1 before V.
    assert corners(gl)[1:] == [((10, -14), (16, -2)), ((16, -13), (25, -1))]


def test_without_a_replacement_a_missing_character_is_refused(tmp_path, corners):
    sheet = sheet_with(tmp_path, characters=CHARACTERS[:2])
    with pytest.raises(ValueError, match="'B'"):
        line(sheet, "AB")
    sheet.glyphs[0xFFFD] = Glyph(id=0xFFFD, width=3, height=4, xadvance=5)
    assert corners(line(sheet, "BA")) == [((0, 0), (3, 4)), ((6, -14), (16, -2))]


def test_overrides_are_honoured(sheet, corners):
    class Failing(Glyph):
        def get_kerning(self, ch):
            raise RuntimeError("no kerning today")

    class OnlyV(TypefaceSheet):
        def get_glyph_by_str(self, character):
            return self.glyphs[86]

    sheet.glyphs[65] = Failing(id=65, width=10, height=12, xoffset=1, yoffset=-14, xadvance=11)
    with unraisable_reports() as reports:
        gl = line(sheet, "AV")
    assert [r.error_type for r in reports] == [RuntimeError]
    assert corners(gl)[1] == ((10, -13), (19, -1))     # the kerning counted as 0

    only_v = OnlyV()
    only_v.glyphs[86] = Glyph(id=86, width=9, height=12, xadvance=10)
    assert corners(line(only_v, "AA")) == [((0, 0), (9, 12)), ((10, 0), (19, 12))]

    class Broken(TypefaceSheet):
        def get_glyph_by_str(self, character):
            raise LookupError(character)

    with pytest.raises(LookupError):
        line(Broken(), "A")


@pytest.mark.parametrize("arguments", [
    (None, "A", 1.0, Vector4f(), Vector4f(), Vector4f()),
    ("sheet", "A", 1.0, Vector4f(), Vector4f(), Vector4f()),
    ("SHEET", None, 1.0, Vector4f(), Vector4f(), Vector4f()),
    ("SHEET", "A", "big", Vector4f(), Vector4f(), Vector4f()),
    ("SHEET", "A", 1.0, None, Vector4f(), Vector4f()),
    ("SHEET", "A", 1.0, Vector4f(), Vector4f(), (1, 1, 1, 1)),
])
def test_wrong_arguments_raise_type_error(sheet, arguments):
    arguments = [sheet if a == "SHEET" else a for a in arguments]
    with pytest.raises(TypeError):
        GlyphLine(*arguments)


def test_set_text_refuses_none_and_lines_cannot_be_pickled(sheet):
    gl = line(sheet, "A")
    with pytest.raises(TypeError):
        gl.set_text(None)
    with pytest.raises(TypeError):
        pickle.dumps(gl)


def test_a_line_made_without_init_refuses_to_lay_out():
    bare = GlyphLine.__new__(GlyphLine)
    with pytest.raises(TypeError, match="GlyphLine.set_text: the line has no typeface sheet"):
        bare.set_text("A")
