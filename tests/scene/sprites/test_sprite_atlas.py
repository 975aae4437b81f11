"""Sprites and the atlas: named rectangles of one image, counted from its top, handed out in GL texture
coordinates, and drawn upright by the billboard list."""
import json
import os
import pickle
import struct
import zlib

import numpy as np
import pytest

from quallo.vector2 import Vector2
from quallo.vector2f import Vector2f
from quallo.vector3 import Vector3
from quallo.vector4f import Vector4f
from tests.scene.sprites.conftest import BARS, PickingPass, field_image, screen_camera, write_image
from velk.image_file import MAX_IMAGE_SIDE
from velk.opengl.buffers.texture import Texture2D, TextureParameters2D
from velk.scene.sprites.billboard_list import BillboardList
from velk.scene.sprites.sprite_atlas import Sprite, SpriteAtlas


def atlas_files(directory, sprites, image="ui.png", size=(128, 64)):
    """A description naming `sprites` and, beside it, a distance-field image of `size`: the bars picture in
    the rectangle x 64..128, y 0..64 from the image's top, a solid square in the left half."""
    width, height = size
    pixels = np.zeros((height, width, 4), np.uint8)
    pixels[:64, :64] = field_image(64, 64, [(8, 8, 56, 56)])
    pixels[height - 64:, 64:128] = field_image(64, 64, BARS)   # rows bottom first: the top rows come last
    write_image(directory / "ui.png", pixels)
    path = directory / "ui.json"
    path.write_text(json.dumps({"image": image, "sprites": sprites}))
    return str(path)


def pairs(sprite):
    return [(v.x, v.y) for v in (sprite.texture_bounds_min, sprite.texture_bounds_max, sprite.sprite_bounds_min,
                                 sprite.sprite_bounds_max)]


def test_sprites_carry_their_four_corners():
    corners = [Vector2f(0.25, 0.5), Vector2f(0.75, 1), Vector2f(0, 0), Vector2f(16, 8)]
    by_name = Sprite(texture_bounds_min=corners[0], texture_bounds_max=corners[1], sprite_bounds_min=corners[2],
                     sprite_bounds_max=corners[3])
    for sprite in (Sprite(*corners), by_name):
        assert pairs(sprite) == [(0.25, 0.5), (0.75, 1.0), (0.0, 0.0), (16.0, 8.0)]
        assert sprite.sprite_bounds_max is corners[3]
    for wrong in ([None] + corners[1:], corners[:3] + [Vector2(1, 2)], corners[:3]):
        with pytest.raises(TypeError):
            Sprite(*wrong)
    with pytest.raises(AttributeError):
        by_name.texture_bounds_min = corners[1]
    with pytest.raises(TypeError):
        pickle.dumps(by_name)


def test_the_atlas_hands_out_sprites_by_name_in_texture_coordinates(tmp_path):
    path = atlas_files(tmp_path, {"bars": {"x": 64, "y": 0, "width": 64, "height": 64},
                                  "corner": {"x": 0, "y": 48, "width": 16, "height": 16}})
    atlas = SpriteAtlas(path)
    assert (atlas.width, atlas.height, atlas.names, len(atlas)) == (128, 64, ["bars", "corner"], 2)
    assert atlas.image_path == os.path.join(str(tmp_path), "ui.png")
    # v counts from the image's bottom row: the top half of the image is v 0.5..1 of a 128-row image.
    assert pairs(atlas.get_sprite("bars")) == [(0.5, 0.0), (1.0, 1.0), (0.0, 0.0), (64.0, 64.0)]
    assert pairs(atlas["corner"]) == [(0.0, 0.0), (0.125, 0.25), (0.0, 0.0), (16.0, 16.0)]
    assert "bars" in atlas and "missing" not in atlas
    with pytest.raises(KeyError, match="no sprite 'missing' in .*ui.json"):
        atlas.get_sprite("missing")


@pytest.mark.parametrize("description, error, message", [
    ("not json", ValueError, "not a sprite atlas description"),
    ([1, 2], ValueError, "must be a JSON object"),
    ({"sprites": {}}, ValueError, "'image' must name the atlas image"),
    ({"image": "/etc/passwd", "sprites": {}}, ValueError, "must lie in the description's folder"),
    ({"image": "../ui.png", "sprites": {}}, ValueError, "must lie in the description's folder"),
    ({"image": "ui.png", "sprites": []}, ValueError, "'sprites' must map names to rectangles"),
    ({"image": "missing.png", "sprites": {}}, FileNotFoundError, "missing.png"),
    ({"image": "ui.json", "sprites": {}}, ValueError, "ui.json: not an image file of a format read here"),
    ({"image": "ui.png", "sprites": {"a": 5}}, ValueError, "sprite 'a' must be an object"),
    ({"image": "ui.png", "sprites": {"a": {"x": 0, "y": 0, "width": 8}}}, ValueError, "'height' must be a whole"),
    ({"image": "ui.png", "sprites": {"a": {"x": 0.5, "y": 0, "width": 8, "height": 8}}}, ValueError,
     "sprite 'a': 'x' must be a whole number"),
    ({"image": "ui.png", "sprites": {"a": {"x": 0, "y": 0, "width": 0, "height": 8}}}, ValueError,
     "positive width and height"),
    ({"image": "ui.png", "sprites": {"a": {"x": 120, "y": 0, "width": 9, "height": 8}}}, ValueError,
     "does not lie inside the 128 x 64 image"),
    ({"image": "ui.png", "sprites": {"a": {"x": 0, "y": -1, "width": 8, "height": 8}}}, ValueError,
     "does not lie inside"),
    ({"image": "ui.png", "sprites": {"a": {"x": 0, "y": 0, "width": 8, "height": 2 ** 40}}}, OverflowError, None),
])
def test_a_bad_description_is_refused_naming_its_file(tmp_path, description, error, message):
    path = atlas_files(tmp_path, {})
    with open(path, "w") as f:
        f.write(description if isinstance(description, str) else json.dumps(description))
    with pytest.raises(error, match=message) as raised:
        SpriteAtlas(path)
    if error is ValueError:
        assert "ui.json" in str(raised.value)


def undecodable_png(width, height):
    """A PNG file of an RGBA image of `width` x `height` whose pixel data is no compressed data at all."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", b"no pixels here") + chunk(b"IEND", b""))


def test_the_atlas_reads_only_its_images_header(tmp_path):
    """The atlas needs the size alone: an image whose pixels cannot be decoded gives it, and a size no
    image read here may have is refused from the header, naming the image and its size."""
    path = atlas_files(tmp_path, {"corner": {"x": 0, "y": 0, "width": 16, "height": 16}})
    (tmp_path / "ui.png").write_bytes(undecodable_png(300, 200))
    atlas = SpriteAtlas(path)
    assert (atlas.width, atlas.height) == (300, 200)
    assert pairs(atlas["corner"])[1] == pytest.approx((16 / 300, 1.0))
    (tmp_path / "ui.png").write_bytes(undecodable_png(MAX_IMAGE_SIDE + 1, 64))
    with pytest.raises(ValueError, match="ui.png is %d x 64 pixels" % (MAX_IMAGE_SIDE + 1)):
        SpriteAtlas(path)


def test_atlas_sprites_draw_upright_without_their_neighbours(tmp_path, context):
    path = atlas_files(tmp_path, {"bars": {"x": 64, "y": 0, "width": 64, "height": 64}})
    atlas = SpriteAtlas(path)
    texture = Texture2D.from_file(atlas.image_path, TextureParameters2D.LINEAR_MIPMAP_CLAMP)
    sprites, camera, target = BillboardList(), screen_camera(128, 128), PickingPass(128, 128)
    clear = Vector4f(0, 0, 0, 0)
    sprites.add_sprite(atlas["bars"], camera, Vector3(0, 0, 0), Vector2(0, 0), 0.0, Vector4f(1, 1, 1, 1), clear,
                       clear, 1.0, 0.0, 9.0)
    target.run(lambda: sprites.draw(context, camera, texture))
    inked = target.colors[..., 3] > 127
    rows, columns = np.nonzero(inked)
    # The picture's 64 pixels centred on the viewport: bars on the left and along the top, nothing of
    # the square beside it in the image.
    assert (columns.min(), rows.min(), columns.max(), rows.max()) == (32 + 8, 32 + 8, 32 + 55, 32 + 55)
    assert inked[32 + 10, 32 + 50] and inked[32 + 50, 32 + 10] and not inked[32 + 50, 32 + 50]
    assert set(np.unique(target.ids[inked])) == {9.0}
