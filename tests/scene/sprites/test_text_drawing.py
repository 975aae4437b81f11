"""Text drawn through the billboard list: upright glyphs, one baseline, kerning, no bleeding between
neighbouring glyphs of a page, outline and glow at two scales, and the label's pick id."""
import types

import numpy as np
import pytest

from quallo.rectanglef import Rectanglef
from quallo.vector2 import Vector2
from quallo.vector3 import Vector3
from quallo.vector4f import Vector4f
from velk.host import OrbitCamera
from velk.opengl.buffers.offscreen_target import OffscreenTarget
from velk.opengl.context import Context
from velk.opengl.stage_setup import StageSetup
from velk.resource import get_path
from velk.scene.sprites.billboard_list import BillboardList
from velk.scene.sprites.typeface_sheet import GlyphLine, TypefaceSheet
from tests.scene.sprites.typefaces import HEADER, write_typeface

WIDTH, HEIGHT = 512, 256
WHITE, CLEAR = (1.0, 1.0, 1.0, 1.0), (0.0, 0.0, 0.0, 0.0)


@pytest.fixture(scope="module")
def scene():
    stage = StageSetup()
    stage.camera = OrbitCamera(Rectanglef(0, 0, WIDTH, HEIGHT))
    stage.frame_buffer = OffscreenTarget(WIDTH, HEIGHT)
    stage.clear_state.color = Vector4f(*CLEAR)
    stage.resize(Rectanglef(0, 0, WIDTH, HEIGHT))
    return types.SimpleNamespace(context=Context(), stage=stage, camera=stage.camera,
                                 billboards=BillboardList())


@pytest.fixture(scope="module")
def dejavu():
    sheet = TypefaceSheet()
    sheet.load_file(get_path("fonts\\dejavu_sans.fnt"))
    return sheet


def draw(scene, texture, *labels):
    """Draw `labels` ((glyph line, placement, argument, ...) with placement "2d" or "3d") in one pass;
    the colour image with row 0 at the top."""
    scene.context.begin_scene(scene.stage)
    for gl, placement, *arguments in labels:
        if placement == "2d":
            scene.billboards.add_glyph_line2d(gl, scene.camera, *arguments)
        else:
            scene.billboards.add_glyph_line(gl, scene.camera, *arguments)
    scene.billboards.draw(scene.context, scene.camera, texture)
    scene.context.end_scene()
    pixels = scene.stage.frame_buffer.color_texture.read_pixels()
    return np.frombuffer(pixels, np.uint8).reshape(HEIGHT, WIDTH, 4)[::-1]


def text(sheet, characters, scaling=1.0, color=WHITE, outline=CLEAR, glow=CLEAR):
    return GlyphLine(sheet, characters, scaling, Vector4f(*color), Vector4f(*outline), Vector4f(*glow))


def ink_columns(alpha):
    """Runs of columns holding ink, as (first, last) pairs from left to right."""
    inked = np.flatnonzero(alpha.max(axis=0) > 128)
    breaks = np.flatnonzero(np.diff(inked) > 1)
    starts = np.concatenate([[inked[0]], inked[breaks + 1]])
    ends = np.concatenate([inked[breaks], [inked[-1]]])
    return list(zip(starts, ends))


@pytest.fixture
def gamma_sheet(tmp_path):
    """A typeface whose one glyph is a "Γ": a bar along its top and one down its left side, which shows
    any mirroring. The page image's rows are given top first, as image files hold them."""
    page = np.zeros((32, 32), dtype=np.uint8)
    page[4:8, 8:24] = 255
    page[4:20, 8:12] = 255
    sheet = TypefaceSheet()
    sheet.load_file(write_typeface(tmp_path, HEADER[:2] + ['page id=0 file="page.png"',
                                                          "char id=70 x=8 y=4 width=16 height=16 xadvance=16"],
                                   pages={"page.png": page}))
    return sheet


def test_glyphs_stand_upright(scene, gamma_sheet):
    """At a pixel position and at a projected point, the Γ keeps its bar at the top and on the left."""
    gl = text(gamma_sheet, "F", scaling=4.0)
    centre = scene.camera.target
    pixels = draw(scene, gamma_sheet.textures[0], (gl, "2d", Vector2(32, -32), 0.0, 0.0, 7.0),
                  (gl, "3d", Vector3(centre.x, centre.y, centre.z), Vector2(0, 0), 0.0, 0.0, 8.0))
    # The line at (32, 32) from the top-left covers 64 x 64 pixels; the one at the centre is centred there.
    for left, top, pick_id in [(32, 32, 7.0), (WIDTH // 2 - 32, HEIGHT // 2 - 32, 8.0)]:
        alpha = pixels[top:top + 64, left:left + 64, 3]
        assert alpha[8, 48] > 200 and alpha[8, 8] > 200       # the top bar, right and left
        assert alpha[48, 8] > 200                             # the left bar, low down
        assert alpha[48, 48] == 0 and alpha[60, 48] == 0      # nothing at the lower right
        target = scene.stage.frame_buffer
        assert target.get_pixel_id(left + 48, top + 8) == pick_id
        assert target.get_pixel_id(left + 48, top + 48) == 0.0


def test_a_glyph_past_its_page_costs_only_itself(scene, tmp_path):
    """A glyph whose rectangle lies past the page's corner loads; its quad samples the clamped dark edge,
    and the glyphs around it in the same line draw in their places."""
    page = np.zeros((32, 32), dtype=np.uint8)
    page[4:8, 8:24] = 255
    page[4:20, 8:12] = 255
    sheet = TypefaceSheet()
    sheet.load_file(write_typeface(tmp_path, HEADER[:2] + ['page id=0 file="page.png"',
                                                          "char id=70 x=8 y=4 width=16 height=16 xadvance=16",
                                                          "char id=71 x=28 y=28 width=16 height=16 xadvance=16"],
                                   pages={"page.png": page}))
    pixels = draw(scene, sheet.textures[0], (text(sheet, "FGF", scaling=4.0), "2d", Vector2(32, -32), 0.0, 0.0, 1.0))
    alpha = pixels[..., 3]
    # Each Γ fills its 64-pixel quad from side to side; the G's quad between them (pixels 96..159)
    # stays clear.
    runs = ink_columns(alpha)
    assert len(runs) == 2
    for (first, last), left in zip(runs, (32, 160)):
        assert abs(first - left) <= 1 and abs(last - (left + 63)) <= 1
    assert alpha[:, 96:160].max() == 0


def test_glyphs_sit_on_one_baseline(scene, dejavu):
    pixels = draw(scene, dejavu.textures[0], (text(dejavu, "Hxlgo"), "2d", Vector2(20, -20), 0.0, 0.0, 1.0))
    alpha = pixels[..., 3]
    bottoms = [np.flatnonzero(alpha[:, first:last + 1].max(axis=1) > 128)[-1]
               for first, last in ink_columns(alpha)]
    assert len(bottoms) == 5
    h, x, l, g, o = bottoms
    assert h == x == l and abs(o - h) <= 1         # "o" overshoots the baseline by a hair
    assert g > h + 5                               # the descender goes below it


def test_kerning_closes_the_pair(scene, dejavu):
    a = dejavu.get_glyph_by_str("A")
    kerning = a.get_kerning(ord("V"))
    assert kerning < 0

    def ink_width():
        label = (text(dejavu, "AVA", 2.0), "2d", Vector2(20, -20), 0.0, 0.0, 1.0)
        alpha = draw(scene, dejavu.textures[0], label)[..., 3]
        columns = np.flatnonzero(alpha.max(axis=0) > 128)
        return columns[-1] - columns[0]

    kerned = ink_width()
    a.set_kerning(ord("V"), 0)
    try:
        plain = ink_width()
    finally:
        a.set_kerning(ord("V"), kerning)
    assert abs((plain - kerned) - (-kerning * 2)) <= 1


def test_no_glyph_bleeds_into_its_neighbours_quad(scene, dejavu, typeface_fields):
    """Every printable ASCII glyph alone: the rim of its quad shows nothing of the glyphs around it in
    the page, at half size (sampled from a smaller mipmap level) and at full size."""
    for scaling, per_row, step in [(0.5, 15, (32, 40)), (1.0, 7, (72, 80))]:
        characters = [chr(c) for c in range(33, 127)]
        labels, quads = [], []
        for start in range(0, len(characters), per_row * (HEIGHT // step[1])):
            batch = characters[start:start + per_row * (HEIGHT // step[1])]
            labels.clear()
            quads.clear()
            for i, character in enumerate(batch):
                gl = text(dejavu, character, scaling)
                x, y = 16 + (i % per_row) * step[0], -(8 + (i // per_row) * step[1])
                labels.append((gl, "2d", Vector2(x, y), 0.0, 0.0, 1.0))
                record = typeface_fields.line_fields(gl)["vertices"][0]
                quads.append((character, x + record["_pos_min"]["x"], -y - record["_pos_max"]["y"],
                              x + record["_pos_max"]["x"], -y - record["_pos_min"]["y"]))
            alpha = draw(scene, dejavu.textures[0], *labels)[..., 3]
            for character, left, top, right, bottom in quads:
                left, top, right, bottom = (int(np.ceil(left)), int(np.ceil(top)), int(right) - 1,
                                            int(bottom) - 1)
                rim = np.concatenate([alpha[top, left:right + 1], alpha[bottom, left:right + 1],
                                      alpha[top:bottom + 1, left], alpha[top:bottom + 1, right]])
                inside = alpha[top:bottom + 1, left:right + 1]
                assert rim.max() == 0, (character, scaling)
                assert inside.max() > 200, (character, scaling)


def test_outline_and_glow_at_two_scales(scene, dejavu):
    red, blue = (1.0, 0.0, 0.0, 1.0), (0.0, 0.0, 1.0, 1.0)
    counts = []
    for scaling in (0.5, 1.0):
        pixels = draw(scene, dejavu.textures[0], (text(dejavu, "Ab", scaling, WHITE, red, blue), "2d",
                                                  Vector2(20, -20), 0.0, 0.0, 1.0)).astype(int)
        r, g, b, a = (pixels[..., i] for i in range(4))
        fill = (r > 200) & (g > 200) & (b > 200)
        outline = (r > 200) & (g < 60) & (b < 60) & (a > 200)
        glow = (b > r) & (b > g) & (a > 0)
        assert fill.sum() and outline.sum() and glow.sum()
        # The glow fades outwards: its pixels next to the outline are more opaque than its faintest.
        assert a[glow].max() > 2 * a[glow].min()
        counts.append((fill.sum(), outline.sum()))
    # Twice the scale, four times the filled area (within the smoothing of the edges).
    assert 3.2 < counts[1][0] / counts[0][0] < 4.8


@pytest.mark.parametrize("line", [None, "text", {"vertices": []}])
def test_placement_takes_only_glyph_lines(scene, dejavu, line):
    with pytest.raises(TypeError):
        scene.billboards.add_glyph_line2d(line, scene.camera, Vector2(0, 0), 0.0, 0.0, 1.0)
    with pytest.raises(TypeError):
        scene.billboards.add_glyph_line(line, scene.camera, Vector3(0, 0, 0), Vector2(0, 0), 0.0, 0.0, 1.0)
    assert draw(scene, dejavu.textures[0])[..., 3].max() == 0
