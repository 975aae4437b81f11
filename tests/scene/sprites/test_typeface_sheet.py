"""Typeface sheets: descriptor reading, line metrics, kerning, page textures and texture coordinates."""
import pickle

import numpy as np
import pytest

from velk.resource import get_path
from velk.scene.sprites.typeface_sheet import Glyph, TypefaceSheet
from tests.gl_queries import texture_image
from tests.scene.sprites.typefaces import HEADER, write_typeface

F32 = np.float32
HEADER_BYTES = [line.encode() for line in HEADER]


def load(path):
    sheet = TypefaceSheet()
    sheet.load_file(path)
    return sheet


def test_a_new_sheet_is_empty(typeface_fields):
    sheet = TypefaceSheet("ignored", key=1)
    assert sheet.textures == [] and sheet.glyphs == {} and sheet.line_height == 0.0
    assert typeface_fields.sheet_fields(sheet) == dict(
        padding=[0.0] * 4, vertical_padding=0.0, line_height=0.0, cap_height=1.0, base=0.0, cap_offset=0.0,
        descent=0.0, line_advance=0.0, space_width=0.0, y_flipped=0)
    with pytest.raises(IndexError):
        sheet.get_first_glyph()
    with pytest.raises(TypeError):
        pickle.dumps(sheet)


def test_line_metrics(tmp_path, typeface_fields):
    path = write_typeface(tmp_path, [
        'whatever face="Test" padding=2,3,4,5,9',
        "anything lineHeight=22.5 base=10",
        'page id=0 file="page.png"',
        "char id=77 x=0 y=0 width=5 height=12 xoffset=1 yoffset=2 xadvance=6 page=0 chnl=15",
        "char id=108 x=8 y=0 width=4 height=8 xoffset=0 yoffset=2 xadvance=7",
        "char id=95 x=16 y=0 width=0 height=25 yoffset=30",
    ])
    sheet = load(path)
    metrics = typeface_fields.sheet_fields(sheet)
    assert metrics["padding"] == [2.0, 3.0, 4.0, 5.0] and metrics["vertical_padding"] == 6.0
    assert sheet.line_height == 22.5 and metrics["line_advance"] == -22.5 and metrics["base"] == 10.0
    # M ends at -(12 + 2) + 10 = -4 below the baseline, l above it; "_" has no width and does not count.
    assert metrics["descent"] == -4.0 + 4.0
    assert metrics["cap_height"] == 12.0 - 6.0 and metrics["cap_offset"] == 10.0 - 6.0
    assert typeface_fields.glyph_fields(sheet.glyphs[77])["yoffset"] == -14
    assert typeface_fields.glyph_fields(sheet.glyphs[108])["yoffset"] == -10
    # No space in the descriptor: one is made from "l", padded left and right.
    space = sheet.glyphs[32]
    assert list(sheet.glyphs) == [77, 108, 95, 32]
    assert (space.id, space.width, space.height) == (32, 7 + 3 + 5, 0)
    assert typeface_fields.glyph_fields(space)["xoffset"] == -3 and metrics["space_width"] == 15.0


def test_cap_height_without_capitals_takes_the_tallest_inked_glyph(tmp_path, typeface_fields):
    sheet = load(write_typeface(tmp_path, HEADER + [
        "char id=32 x=0 y=0 width=3 height=0 xadvance=5",
        "char id=97 x=0 y=0 width=5 height=9",
        "char id=98 x=8 y=0 width=0 height=30"]))
    metrics = typeface_fields.sheet_fields(sheet)
    assert metrics["cap_height"] == 9.0 and metrics["space_width"] == 3.0
    assert sheet.glyphs[32].width == 3


def test_lines_are_recognised_by_their_first_characters(tmp_path):
    sheet = load(write_typeface(tmp_path, HEADER + [
        "chars count=3",
        " char id=66 x=0 y=0 width=1 height=1",
        "character id=67 x=0 y=0 width=1 height=1",
        "",
        "char id=65 x=1 y=2 width=3 height=4 xadvance=5",
        "char id=70 x=0 y='1' width=\"2\" height=1",
        "char id=65 x=9 y=9 width=3 height=4 xadvance=5",
        "kernings count=1",
    ]))
    assert list(sheet.glyphs) == [65, 70, 32]
    assert sheet.get_glyph_by_str("A").u == F32(9 / 64)


def test_glyph_lookup(tmp_path):
    sheet = load(write_typeface(tmp_path, HEADER + ["char id=65 x=0 y=0 width=1 height=1",
                                                    "char id=196 x=0 y=0 width=1 height=1"]))
    a = sheet.get_glyph_by_str("A")
    assert a is sheet.get_glyph_by_char(65) is sheet.get_first_glyph()
    assert sheet.get_glyph_by_str("\u00c4") is sheet.glyphs[196]
    assert sheet.get_glyph_by_str("B") is None and sheet.get_glyph_by_char(-1) is None
    with pytest.raises(OverflowError):
        sheet.get_glyph_by_char(200)
    with pytest.raises(ValueError):
        sheet.get_glyph_by_str("AB")
    for not_a_string in (None, 65, b"A"):
        with pytest.raises(TypeError):
            sheet.get_glyph_by_str(not_a_string)


def test_kerning_reaches_glyphs_read_before_it(tmp_path):
    sheet = load(write_typeface(tmp_path, HEADER + [
        "kerning first=86 second=65 amount=-1",
        "char id=65 x=0 y=0 width=1 height=1",
        "char id=86 x=0 y=0 width=1 height=1",
        "char id=196 x=0 y=0 width=1 height=1",
        "kerning first=65 second=86 amount=-2",
        "kerning first=196 second=65 amount=3",
        "kerning first=65 second=70000 amount=4",
        "kerning first=70000 second=65 amount=4",
        "kerning first=66 second=65",   # no glyph 66, so its amount is never needed
    ]))
    a, v, a_umlaut = sheet.glyphs[65], sheet.glyphs[86], sheet.glyphs[196]
    assert a.get_kerning(86) == -2 and v.get_kerning(65) == 0 and a_umlaut.get_kerning(65) == 3
    assert a.get_kerning(70000 & 0xFFFF) == 0


def test_kerning_through_an_override(tmp_path):
    calls = []

    class Recording(Glyph):
        def set_kerning(self, ch, value):
            calls.append((self.id, ch, value))
            return 0

    sheet = TypefaceSheet()
    sheet.load_file(write_typeface(tmp_path / "first", HEADER + ["char id=66 x=0 y=0 width=1 height=1"]))
    sheet.glyphs[65] = Recording(id=65)
    sheet.load_file(write_typeface(tmp_path / "second", HEADER + ["kerning first=65 second=86 amount=-2"]))
    assert calls == [(65, 86, -2)]


def test_page_textures_and_gl_texture_coordinates(tmp_path):
    """Rows counted from the image's top become GL rows: v is the glyph's lower edge, v2 its upper."""
    image = np.zeros((32, 64), dtype=np.uint8)
    image[4:8, 10:20] = 255   # rows 4..7 from the top of the file
    sheet = load(write_typeface(tmp_path, HEADER[:2] + ['page id=1 file="first.png"',
                                                        'page id=0 file="page.png"',
                                                        "char id=65 x=10 y=4 width=10 height=4 page=1"],
                                pages={"first.png": (16, 16), "page.png": image}))
    assert [(t.width, t.height) for t in sheet.textures] == [(16, 16), (64, 32)]
    glyph = sheet.glyphs[65]
    assert (glyph.u, glyph.u2) == (F32(10 / 64), F32(20 / 64))
    assert (glyph.v, glyph.v2) == (F32(1 - 8 / 32), F32(1 - 4 / 32))
    # What GL holds between v and v2 on that page is the glyph's rectangle.
    texture = sheet.textures[1]
    pixels = texture_image(texture.gl_id, 64, 32)[..., 3]
    rows = slice(round(glyph.v * 32), round(glyph.v2 * 32))
    columns = slice(round(glyph.u * 64), round(glyph.u2 * 64))
    assert (pixels[rows, columns] == 255).all() and pixels.sum() == 255 * 40


def test_a_second_descriptor_indexes_its_own_pages(tmp_path, typeface_fields):
    first = write_typeface(tmp_path / "first", HEADER + ["char id=65 x=0 y=0 width=8 height=8 page=0"])
    second = write_typeface(tmp_path / "second", HEADER[:2] + [
        'page id=0 file="a.png"', 'page id=1 file="b.png"',
        "char id=66 x=32 y=64 width=32 height=32 page=1",
        "char id=67 x=0 y=0 width=8 height=8 page=0",
        "char id=65 x=16 y=16 width=16 height=16 page=0"],
        pages={"a.png": (32, 32), "b.png": (128, 128)})
    sheet = TypefaceSheet()
    sheet.load_file(first)
    sheet.load_file(second)
    assert [t.width for t in sheet.textures] == [64, 32, 128]
    pages = {code: typeface_fields.glyph_fields(glyph)["page"] for code, glyph in sheet.glyphs.items()}
    assert pages == {65: 1, 32: 0, 66: 2, 67: 1}
    b = sheet.glyphs[66]
    assert (b.u, b.u2, b.v, b.v2) == (0.25, 0.5, 0.25, 0.5)
    a = sheet.glyphs[65]
    assert (a.u, a.v2) == (0.5, 0.5)


# Page images beside the descriptor's folder: grey levels, first row at the top as files hold them.
FACE_PAGE = np.tile(np.arange(0, 256, 4, dtype=np.uint8), (32, 1))                      # 64 x 32
SHARED_PAGE = (np.arange(16 * 8, dtype=np.uint8).reshape(8, 16) * 2 + 1)                # 16 x 8
SPACED_PAGE = np.full((8, 32), 200, dtype=np.uint8)                                      # 32 x 8

# Descriptors that load, and what they give:
# (padding, page files, A's rectangle x y width height and page,
#  paddings, made space's width and xoffset, cap_height, image of A's page, A's u v u2 v2).
# A has xadvance 7, no "l" is there, so the space is made from A. {shared} is the absolute path of the
# shared folder, a sibling of the descriptor's.
LOADING = [
    # A font tool's negative or fractional padding moves the metrics and nothing else.
    ("-2,-3,-4,-5", ["page.png"], (8, 4, 10, 12, 0),
     (-2, -3, -4, -5), (7 - 3 - 5, 3), 12 + 6, FACE_PAGE, (8 / 64, 1 - 16 / 32, 18 / 64, 1 - 4 / 32)),
    ("0.5,1.25,2.5,-0.75", ["page.png"], (8, 4, 10, 12, 0),
     (0.5, 1.25, 2.5, -0.75), (7, -1), 12 - 3, FACE_PAGE, (8 / 64, 1 - 16 / 32, 18 / 64, 1 - 4 / 32)),
    # Rectangles past the page's right edge, past its last row, and off it altogether keep their
    # coordinates; sampling clamps them.
    ("0,0,0,0", ["page.png"], (60, 0, 8, 4, 0),
     (0, 0, 0, 0), (7, 0), 4, FACE_PAGE, (60 / 64, 1 - 4 / 32, 68 / 64, 1.0)),
    ("0,0,0,0", ["page.png"], (0, 30, 4, 4, 0),
     (0, 0, 0, 0), (7, 0), 4, FACE_PAGE, (0.0, 1 - 34 / 32, 4 / 64, 1 - 30 / 32)),
    ("0,0,0,0", ["page.png"], (100, 40, 4, 4, 0),
     (0, 0, 0, 0), (7, 0), 4, FACE_PAGE, (100 / 64, 1 - 44 / 32, 104 / 64, 1 - 40 / 32)),
    # Page images outside the descriptor's folder: absolute, in a sibling folder, by a detour, with
    # a space in a quoted name; the page number still counts page lines.
    ("0,0,0,0", ["{shared}/shared.png"], (4, 2, 8, 4, 0),
     (0, 0, 0, 0), (7, 0), 4, SHARED_PAGE, (4 / 16, 1 - 6 / 8, 12 / 16, 1 - 2 / 8)),
    ("0,0,0,0", ["../shared/shared.png"], (4, 2, 8, 4, 0),
     (0, 0, 0, 0), (7, 0), 4, SHARED_PAGE, (4 / 16, 1 - 6 / 8, 12 / 16, 1 - 2 / 8)),
    ("0,0,0,0", ["page.png", "../face/../shared/shared.png"], (4, 2, 8, 4, 1),
     (0, 0, 0, 0), (7, 0), 4, SHARED_PAGE, (4 / 16, 1 - 6 / 8, 12 / 16, 1 - 2 / 8)),
    ("0,0,0,0", ["page.png", "../shared/spaced page.png"], (16, 0, 16, 8, 1),
     (0, 0, 0, 0), (7, 0), 8, SPACED_PAGE, (0.5, 0.0, 1.0, 1.0)),
]


@pytest.mark.parametrize("padding, files, rectangle, paddings, space, cap_height, image, coordinates",
                         LOADING)
def test_descriptors_that_load(tmp_path, typeface_fields, padding, files, rectangle, paddings, space,
                               cap_height, image, coordinates):
    write_typeface(tmp_path / "shared", [], pages={"shared.png": SHARED_PAGE, "spaced page.png": SPACED_PAGE})
    x, y, width, height, page = rectangle
    path = write_typeface(tmp_path / "face", [
        "info padding=%s" % padding, HEADER[1]] +
        ['page id=%d file="%s"' % (i, name.format(shared=tmp_path / "shared")) for i, name in enumerate(files)] +
        ["char id=65 x=%d y=%d width=%d height=%d xadvance=7 page=%d" % rectangle],
        pages={"page.png": FACE_PAGE})
    sheet = load(path)
    metrics = typeface_fields.sheet_fields(sheet)
    assert metrics["padding"] == list(paddings)
    assert metrics["vertical_padding"] == F32(paddings[0]) + F32(paddings[2])
    assert metrics["cap_height"] == cap_height and metrics["cap_offset"] == 16 - cap_height
    made = sheet.glyphs[32]
    assert (made.width, typeface_fields.glyph_fields(made)["xoffset"]) == space
    assert metrics["space_width"] == space[0]

    a = sheet.glyphs[65]
    assert typeface_fields.glyph_fields(a)["page"] == page and len(sheet.textures) == len(files)
    assert (a.u, a.v, a.u2, a.v2) == tuple(F32(c) for c in coordinates)
    # The page texture holds that image, as GL reads it: rows bottom first.
    texture = sheet.textures[page]
    assert (texture.width, texture.height) == (image.shape[1], image.shape[0])
    held = texture_image(texture.gl_id, texture.width, texture.height)
    assert (held[..., 3] == image[::-1]).all()


def test_the_bundled_typeface():
    sheet = load(get_path("fonts\\dejavu_sans.fnt"))
    assert len(sheet.textures) == 1
    page = sheet.textures[0]
    codes = set(sheet.glyphs)
    assert set(range(32, 127)) | set(range(160, 256)) <= codes and 0xFFFD in codes
    for glyph in sheet.glyphs.values():
        assert 0.0 <= glyph.u <= glyph.u2 <= 1.0 and 0.0 <= glyph.v <= glyph.v2 <= 1.0
    a = sheet.get_glyph_by_str("A")
    assert a.get_kerning(ord("V")) < 0 and sheet.get_glyph_by_str("T").get_kerning(ord("o")) < 0
    # The field is 0.5 on the outline, so an inked glyph's centre lies above it and its corners below.
    alpha = texture_image(page.gl_id, page.width, page.height)[..., 3]
    bar = sheet.get_glyph_by_str("l")
    rows = slice(round(bar.v * page.height), round(bar.v2 * page.height))
    columns = slice(round(bar.u * page.width), round(bar.u2 * page.width))
    cell = alpha[rows, columns]
    assert cell[cell.shape[0] // 2, cell.shape[1] // 2] > 150 and cell[0, 0] < 20 and cell[-1, -1] < 20
    # Every glyph's rectangle is its own and ends in field well outside its outline, so sampling up to its
    # edge never picks up a neighbour's ink.
    owners = np.zeros(alpha.shape, dtype=int)
    for glyph in sheet.glyphs.values():
        if glyph.width and glyph.height:
            rows = slice(round(glyph.v * page.height), round(glyph.v2 * page.height))
            columns = slice(round(glyph.u * page.width), round(glyph.u2 * page.width))
            owners[rows, columns] += 1
            cell = alpha[rows, columns]
            rim = np.concatenate([cell[0], cell[-1], cell[:, 0], cell[:, -1]])
            assert rim.max() < 64 and cell.max() > 128, chr(glyph.id)
    assert owners.max() == 1


# (descriptor lines, error class, line named in the message or 0 for the file)
BAD_DESCRIPTORS = [
    (['info face="x" size=16', HEADER[1]], KeyError, 1),
    (["info padding=1,2", HEADER[1]], IndexError, 1),
    (["info padding=1,2,x,4", HEADER[1]], ValueError, 1),
    (["info padding=1,2,inf,4", HEADER[1]], ValueError, 1),
    (["info padding=1,nan,3,4", HEADER[1]], ValueError, 1),
    (["info padding=1,2,-70000,4", HEADER[1]], ValueError, 1),
    (["info padding=1,2,3,4 face=a=b", HEADER[1]], ValueError, 1),
    ([HEADER[0]], IndexError, 0),
    ([HEADER[0], "common lineHeight=twenty base=16"], ValueError, 2),
    ([HEADER[0], "common lineHeight=-20 base=16"], ValueError, 2),
    ([HEADER[0], "common lineHeight=20"], KeyError, 2),
    ([HEADER[0], "common"], ValueError, 2),
    (HEADER[:2] + ["page id=0"], KeyError, 3),
    (HEADER[:2] + ['page id=0 file="missing.png"'], FileNotFoundError, 3),
    (HEADER[:2] + ['page id=0 file="face.fnt"'], ValueError, 3),
    (HEADER[:2] + ['page id=0 file="../elsewhere/page.png"'], FileNotFoundError, 3),
    (HEADER + ["char id=65 x=0 y=0 width=1 height=1 page=1"], IndexError, 4),
    (HEADER + ["char id=65 x=0 y=0 width=1 height=1 page=-1"], IndexError, 4),
    (HEADER + ["char id=65 x=0 y=0 width=-1 height=1"], ValueError, 4),
    (HEADER + ["char id=65 x=0 y=0 width=1 height=100000"], ValueError, 4),
    (HEADER + ["char id=65 x=0 y=0 width=1 height=1 xadvance=-100000"], ValueError, 4),
    (HEADER + ["char id=65 x=0 y=0 width"], IndexError, 4),
    (HEADER + ["char id=65 x=zero"], ValueError, 4),
    (HEADER + ["char id=65 depth=1"], TypeError, 4),
    (HEADER + ["char id=99999999999"], OverflowError, 4),
    (HEADER + ["char id=65 x=0 y=0 width=1 height=1", "kerning first=65 second=66"], KeyError, 5),
    (HEADER + ["char id=65", "kerning second=66 amount=1"], KeyError, 5),
    (HEADER, IndexError, 0),
]


@pytest.mark.parametrize("lines, error, line", BAD_DESCRIPTORS)
def test_bad_descriptors_name_the_file_and_line(tmp_path, lines, error, line):
    path = write_typeface(tmp_path / "face", lines, pages={"page.png": (64, 32)})
    sheet = TypefaceSheet()
    with pytest.raises(error) as raised:
        sheet.load_file(path)
    message = str(raised.value)
    assert path in message
    assert ("line %d:" % line in message) == (line != 0)


@pytest.mark.parametrize("text, line", [
    (b"\n".join(HEADER_BYTES + [b"char id=65 x=0 y=0 width=1 height=1 \xff"]), 4),
    # A CR LF and a lone CR end a line each, as a text file reads them.
    (b"\r\n".join(HEADER_BYTES[:2]) + b"\rpage id=0 file=\"p\xe9ge.png\"\n", 3),
])
def test_a_descriptor_that_is_not_utf8_names_the_file_and_line(tmp_path, text, line):
    path = write_typeface(tmp_path, HEADER)
    with open(path, "wb") as descriptor:
        descriptor.write(text)
    with pytest.raises(ValueError) as raised:
        TypefaceSheet().load_file(path)
    assert str(raised.value).startswith("%s, line %d: not UTF-8 text: byte 0x" % (path, line))


def test_a_failed_load_keeps_what_it_did(tmp_path, typeface_fields):
    sheet = TypefaceSheet()
    with pytest.raises(IndexError):
        sheet.load_file(write_typeface(tmp_path, HEADER + ["char id=65 x=0 y=0 width=1 height=1",
                                                           "char id=66 x=0 y=0 width=1 height=1 page=3"]))
    assert len(sheet.textures) == 1 and list(sheet.glyphs) == [65, 66, 32]
    assert typeface_fields.sheet_fields(sheet)["line_height"] == 20.0


def test_a_missing_descriptor_names_itself(tmp_path):
    path = str(tmp_path / "none.fnt")
    with pytest.raises(FileNotFoundError) as raised:
        TypefaceSheet().load_file(path)
    assert path in str(raised.value)
    with pytest.raises(TypeError):
        TypefaceSheet().load_file(None)


def test_reading_a_descriptor_runs_nothing(tmp_path):
    """Page names are words split as a shell would, never handed to one."""
    marker = tmp_path / "ran"
    for name in ['"$(touch %s)"' % marker, "`touch %s`" % marker, "x;touch\\ %s" % marker]:
        path = write_typeface(tmp_path / "face", HEADER[:2] + ["page id=0 file=%s" % name])
        with pytest.raises((OSError, ValueError)):
            TypefaceSheet().load_file(path)
        assert not marker.exists()
    quoted = write_typeface(tmp_path / "quoted", HEADER[:2] + ["page id=0 file='my page.png'",
                                                               "char id=65 x=0 y=0 width=1 height=1"],
                            pages={"my page.png": (8, 8)})
    assert load(quoted).textures[0].width == 8
