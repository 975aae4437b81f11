"""What the billboard program draws: fill, outline and glow from a distance field, upright, at any scale
and rotation, from a 2D page or from a layer of a texture array, with the record's pick id."""
import math

import numpy as np
import pytest

from quallo.vector2 import Vector2
from quallo.vector2f import Vector2f
from quallo.vector3 import Vector3
from quallo.vector4f import Vector4f
from tests.scene.sprites.conftest import BARS, PickingPass, field_image, screen_camera, write_image
from velk.opengl.buffers.texture import Texture2D, TextureArray2D, TextureParameters2D
from velk.scene.sprites.billboard_list import BillboardList
from velk.scene.sprites.sprite_atlas import Sprite

SIZE = 128
RED, GREEN, BLUE = Vector4f(1, 0, 0, 1), Vector4f(0, 1, 0, 1), Vector4f(0, 0, 1, 1)
WHOLE = Sprite(Vector2f(0, 0), Vector2f(1, 1), Vector2f(0, 0), Vector2f(64, 64))


@pytest.fixture(scope="module")
def page(tmp_path_factory):
    path = write_image(tmp_path_factory.mktemp("page") / "bars.png", field_image(64, 64, BARS))
    return Texture2D.from_file(path, TextureParameters2D.LINEAR_MIPMAP_CLAMP)


@pytest.fixture(scope="module")
def sprites():
    return BillboardList()


@pytest.fixture(scope="module")
def target():
    return PickingPass(SIZE, SIZE)


def draw(sprites, target, context, texture, placements):
    """Each placement: (anchor x, y in device units, scale, rotation, colours, layer, id)."""
    camera = screen_camera(SIZE, SIZE)
    for x, y, scale, rotation, (fill, outline, glow), layer, pick_id in placements:
        sprites.add_sprite(WHOLE, camera, Vector3(x, y, 0), Vector2(0, 0), rotation, fill, outline, glow, scale,
                           layer, pick_id)
    return target.run(lambda: sprites.draw(context, camera, texture))


def color_at(target, x, y):
    """(r, g, b, a) of the pixel x from the left and y from the top."""
    return tuple(int(c) for c in target.colors[y, x])


def close(color, expected, tolerance=3):
    return all(abs(a - b) <= tolerance for a, b in zip(color, expected))


def test_fill_outline_and_glow_follow_the_field_and_the_outline_distance(sprites, target, context, fields, page):
    uniforms = fields.program(sprites).uniforms
    bands = {}
    for distance in (0.1, 0.3):
        uniforms["u_outline_distance"].value = distance
        draw(sprites, target, context, page, [(0, 0, 1.0, 0.0, (RED, GREEN, BLUE), 0, 7.0)])
        # The row through the middle of the left bar, from its inside out to the right: the bar's edge
        # lies at picture x = 20, screen x = 32 + 20.
        row = [color_at(target, x, SIZE // 2) for x in range(32 + 10, 32 + 36)]
        ids = target.ids[SIZE // 2, 32 + 10:32 + 36]
        bands[distance] = row
        assert row[0] == (255, 0, 0, 255)                     # fill inside
        assert row[-1][3] == 0 and ids[-1] == 0.0            # nothing far outside: discarded, no id
        assert set(ids[:14]) == {7.0}                        # every drawn fragment carries the id
    # Default band 0.1 of the field (1.6 pixels here): the first pixel outside is outline, the fourth glow.
    thin, wide = bands[0.1], bands[0.3]
    assert close(thin[10], (0, 255, 0, 255))
    assert thin[13][2] > 0 and thin[13][1] == 0 and 0 < thin[13][3] < 255
    # A wider band turns that glow pixel into outline, and the glow moves out.
    assert close(wide[13], (0, 255, 0, 255))
    assert wide[17][2] > 0 and wide[17][1] == 0
    uniforms["u_outline_distance"].value = 0.1


def test_pictures_are_upright_scale_with_the_record_and_turn_about_their_anchor(sprites, target, context,
                                                                                     page):
    plain = (RED, Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0))
    draw(sprites, target, context, page, [(-0.5, 0.5, 1.0, 0.0, plain, 0, 1.0), (0.5, 0.5, 0.5, 0.0, plain, 0, 2.0),
                                          (0.0, -0.5, 1.0, math.pi / 2, plain, 0, 3.0)])
    inked = target.colors[..., 3] > 127

    def extent(pick_id):
        rows, columns = np.nonzero(inked & (target.ids == pick_id))
        return columns.min(), rows.min(), columns.max(), rows.max()

    # Centred at (32, 32) from the top-left: the bar along the top of the picture is at the top on
    # screen, the other along the left.
    left, top, right, bottom = extent(1.0)
    assert (left, top, right, bottom) == (32 - 32 + 8, 32 - 32 + 8, 32 - 32 + 55, 32 - 32 + 55)
    assert inked[top + 2, right - 2] and inked[bottom - 2, left + 2] and not inked[bottom - 2, right - 2]
    # Half the scale: half the size, same shape.
    left, top, right, bottom = extent(2.0)
    assert (right - left + 1, bottom - top + 1) == (24, 24)
    assert inked[top + 1, right - 1] and not inked[bottom - 1, right - 1]
    # A quarter turn counter-clockwise: the top bar now runs down the left side, the left bar along
    # the bottom.
    left, top, right, bottom = extent(3.0)
    assert (right - left + 1, bottom - top + 1) == (48, 48)
    assert inked[top + 2, left + 2] and inked[bottom - 2, right - 2] and not inked[top + 2, right - 2]


def test_the_nearer_sprite_is_drawn_last_and_keeps_the_pick(sprites, target, context, page):
    camera = screen_camera(SIZE, SIZE)
    # Records of their own depth, the nearer one added first: the upload puts it last.
    for pick_id, depth, color, x in ((20.0, 2.0, GREEN, 0.0), (10.0, 5.0, RED, 0.25)):
        sprites.add_sprite_vertex({
            "_pos_min": {"x": -0.5, "y": -0.5}, "_pos_max": {"x": 0.5, "y": 0.5}, "_offset": {"x": x, "y": 0.0},
            "_rotation": 0.0, "_tex_min": {"x": 0.0, "y": 0.0}, "_tex_max": {"x": 1.0, "y": 1.0},
            "_color": dict(zip("xyzw", (color.x, color.y, color.z, color.w))),
            "_outline_color": dict.fromkeys("xyzw", 0.0), "_glow_color": dict.fromkeys("xyzw", 0.0),
            "_depth": depth, "_scale": 1.0, "_layer": 0.0, "_id": pick_id})
    target.run(lambda: sprites.draw(context, camera, page))
    # The farther (red) picture's left bar crosses the nearer (green) one's top bar, and lies under it.
    x, y = 64 + 16 - 32 + 14, 64 - 32 + 10
    assert color_at(target, x, y)[:3] == (0, 255, 0) and target.ids[y, x] == 20.0
    x, y = 64 + 16 - 32 + 14, 64 - 32 + 40
    assert color_at(target, x, y)[:3] == (255, 0, 0) and target.ids[y, x] == 10.0


def test_a_texture_array_layer_is_picked_by_the_record_and_tints_the_fill(sprites, target, context, tmp_path, page):
    array = TextureArray2D(64, 64, 2, TextureParameters2D.NEAREST_CLAMP)
    yellow_bars = field_image(64, 64, BARS)
    yellow_bars[..., 2] = 0
    square = field_image(64, 64, [(16, 16, 48, 48)])
    array.load_layer_from_file(0, write_image(tmp_path / "square.png", square))
    array.load_layer_from_file(1, write_image(tmp_path / "bars.png", yellow_bars))
    plain = (Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0))
    white = Vector4f(1, 1, 1, 1)
    draw(sprites, target, context, array, [(-0.5, 0.0, 1.0, 0.0, (white,) + plain, 1.0, 4.0),
                                           (0.5, 0.0, 1.0, 0.0, (BLUE,) + plain, 0.0, 5.0)])
    # Layer 1, yellow bars tinting a white fill; layer 0, the square in the record's blue.
    assert color_at(target, 32 - 32 + 14, 64 - 32 + 34) == (255, 255, 0, 255)     # left bar
    assert color_at(target, 32 - 32 + 40, 64 - 32 + 40)[3] == 0                    # empty corner
    assert color_at(target, 96, 64) == (0, 0, 255, 255)                            # square centre
    assert target.ids[64, 96] == 5.0 and target.ids[64 - 32 + 34, 14] == 4.0
    # The next frame goes back to a 2D page through the same program: the left bar in the fill colour.
    draw(sprites, target, context, page, [(0.0, 0.0, 1.0, 0.0, (RED,) + plain, 0.0, 6.0)])
    assert color_at(target, 32 + 14, 64) == (255, 0, 0, 255) and target.ids[64, 32 + 14] == 6.0
    assert color_at(target, 32 + 40, 64)[3] == 0
