"""Billboards drawn with a shader set of the host's own, which declares only the record's attributes, the
two log-depth uniforms and its sampler: the billboard list and the pane arranger draw with it, its one
sampler reads the texture drawn with whatever its name and type, and a set without a log-depth uniform
still fails the draw."""
import numpy as np
import pytest

from quallo.rectanglef import Rectanglef
from tests.scene.sprites.conftest import PickingPass, screen_camera, write_image
from tests.scene.sprites.host_shaders import shader_set, shaders_found_in
from tests.scene.sprites.sprite_records import uploaded
from tests.unraisable import unraisable_reports
from velk.opengl.buffers.texture import Texture2D, TextureArray2D, TextureParameters2D
from velk.opengl.context import Context
from velk.scene.sprites.billboard_list import BillboardList
from velk.scene.ui.pane_arranger import PaneArranger
from velk.scene.ui.window import Window

SIZE = 64
PAGE_COLOR, LAYER_COLORS = (40, 220, 90), [(230, 60, 30), (20, 80, 240)]


def solid(color, size=8):
    pixels = np.full((size, size, 4), 255, np.uint8)
    pixels[..., :3] = color
    return pixels


@pytest.fixture(scope="module")
def page(tmp_path_factory):
    path = write_image(tmp_path_factory.mktemp("host_page") / "page.png", solid(PAGE_COLOR))
    return Texture2D.from_file(path, TextureParameters2D.LINEAR_MIPMAP_CLAMP)


@pytest.fixture(scope="module")
def layers(tmp_path_factory):
    folder = tmp_path_factory.mktemp("host_layers")
    array = TextureArray2D(8, 8, 2, TextureParameters2D.NEAREST_CLAMP)
    for layer, color in enumerate(LAYER_COLORS):
        array.load_layer_from_file(layer, write_image(folder / ("layer%d.png" % layer), solid(color)))
    return array


def quad(left, right, pick_id, layer=0.0, color=(1.0, 1.0, 1.0, 1.0), bottom=-0.5, top=0.5, uv=((0, 0), (1, 1))):
    """A record over device x from `left` to `right`, showing the texture's `uv` rectangle."""
    def pair(x, y):
        return {"x": x, "y": y}

    zero = dict.fromkeys("xyzw", 0.0)
    return {"_pos_min": pair(left, bottom), "_pos_max": pair(right, top), "_offset": pair(0.0, 0.0),
            "_rotation": 0.0, "_tex_min": pair(*uv[0]), "_tex_max": pair(*uv[1]),
            "_color": dict(zip("xyzw", color)), "_outline_color": zero, "_glow_color": zero,
            "_depth": 0.5, "_scale": 1.0, "_layer": layer, "_id": pick_id}


def built_with(root, make=BillboardList):
    with shaders_found_in(root):
        return make()


# (samplers the set declares, selector uniform, the texture kind it is written for)
SETS = {
    "sampler2D": ([("sampler2D", "u_texture_sampler")], None, "page"),
    "sampler2DArray": ([("sampler2DArray", "u_texture_sampler")], None, "layers"),
    "sampler2D of its own name": ([("sampler2D", "glyphs")], None, "page"),
    "sampler2DArray of its own name": ([("sampler2DArray", "u_texture_array")], None, "layers"),
    "both kinds and our selector": ([("sampler2D", "sheet"), ("sampler2DArray", "stack")], "u_texture_layered",
                                    "either"),
}


@pytest.mark.parametrize("name", list(SETS))
def test_a_host_shader_set_draws_the_texture_with_pixels_and_pick_ids(name, tmp_path, context, page, layers):
    samplers, selector, kind = SETS[name]
    sprites = built_with(shader_set(tmp_path, samplers, selector))
    target = PickingPass(SIZE, SIZE)
    camera = screen_camera(SIZE, SIZE)
    # Two frames, with the other kind of texture in between, so that a unit left over from the
    # previous draw cannot pass for the right one.
    for texture, expected in ((page, PAGE_COLOR), (layers, LAYER_COLORS[1]), (page, PAGE_COLOR)):
        matching = kind == "either" or (kind == "layers") == (texture is layers)
        sprites.add_sprite_vertex(quad(-0.75, -0.25, 3.0, layer=1.0))
        sprites.add_sprite_vertex(quad(0.25, 0.75, 4.0, layer=1.0, color=(1.0, 0.5, 1.0, 1.0)))
        target.run(lambda: sprites.draw(context, camera, texture))
        # Both records leave their ids over their quads, and nothing outside them.
        assert target.ids[32, 16] == 3.0 and target.ids[32, 48] == 4.0
        assert target.ids[4, 32] == 0.0 and target.ids[32, 32] == 0.0
        if matching:
            # The texel, tinted by the record's colour: the sampler read the texture drawn with.
            assert target.colors[32, 16].tolist() == list(expected) + [255]
            assert target.colors[32, 48].tolist() == [expected[0], round(expected[1] / 2), expected[2], 255]


@pytest.mark.parametrize("missing", ["u_logz_fcoef", "u_logz_near"])
def test_a_set_without_a_log_depth_uniform_fails_the_draw_and_keeps_the_frame(missing, tmp_path, context, fields,
                                                                                page):
    sprites = built_with(shader_set(tmp_path, [("sampler2D", "u_texture_sampler")], omit=[missing]))
    sprites.add_sprite_vertex(quad(-0.5, 0.5, 1.0))
    target = PickingPass(SIZE, SIZE)
    with pytest.raises(KeyError, match=missing):
        target.run(lambda: sprites.draw(context, screen_camera(SIZE, SIZE), page))
    # Uploaded, neither drawn nor flushed.
    store = fields.store(sprites)
    assert fields.count(store) == 1 and [r[-1] for r in uploaded(store)] == [1.0]


class Panel(Window):
    """A window that adds ready records to the interface pass."""

    def __init__(self, records):
        super().__init__(Rectanglef(0, 0, 10, 10))
        self.records = records

    def draw_scene(self, context, engine):
        pass

    def draw_window(self, context, billboard_list):
        for record in self.records:
            billboard_list.add_sprite_vertex(record)


# The interface image's solid white square, (256, 0)-(272, 16) from its top-left corner, and the interface
# pass's clear colour.
WHITE_UV = ((260 / 512, 1 - 12 / 512), (268 / 512, 1 - 4 / 512))
INTERFACE_CLEAR = [51, 128, 178, 255]


@pytest.mark.parametrize("samplers", [[("sampler2DArray", "u_texture_sampler")], [("sampler2D", "picture")]])
def test_the_pane_arranger_draws_its_interface_with_a_host_shader_set(samplers, tmp_path, window_context):
    width, height = window_context.width, window_context.height
    arranger, context = built_with(shader_set(tmp_path, samplers), PaneArranger), Context()
    arranger.add_window(Panel([quad(-1.0, 0.0, 1.0, color=(1.0, 0.8, 0.0, 1.0), bottom=0.0, top=1.0, uv=WHITE_UV)]))
    arranger.resize_application(Rectanglef(0, 0, width, height))
    with unraisable_reports() as reports:
        arranger.draw(context, None)
    assert reports == []
    pixels = np.frombuffer(window_context.read_pixels(), np.uint8).reshape(height, width, 4)[::-1]
    top_left, bottom_right = pixels[height // 4, width // 4].tolist(), pixels[3 * height // 4, 3 * width // 4]
    assert bottom_right.tolist() == INTERFACE_CLEAR and top_left != INTERFACE_CLEAR
    if samplers[0][0] == "sampler2DArray":
        # The interface array's white square, tinted by the record.
        assert top_left == [255, 204, 0, 255]
