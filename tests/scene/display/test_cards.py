"""The two screen cards: placement, blending and pick ids read back from a picking target."""
import pickle

import numpy as np
import pytest
from OpenGL import GL
from PIL import Image

from quallo.rectanglef import Rectanglef
from quallo.vector4f import Vector4f
from velk.opengl.buffers.offscreen_target import OffscreenTarget
from velk.opengl.buffers.texture import Texture2D
from velk.opengl.context import Context
from velk.opengl.stage_setup import StageSetup
from velk.scene.display.cover_card import CoverCard
from velk.scene.display.overlay_card import OverlayCard

WIDTH, HEIGHT = 40, 20
CLEAR = (0.25, 0.5, 0.75, 0.25)


@pytest.fixture(scope="module")
def texture(tmp_path_factory):
    """Left half red, right half green; the top row's alpha 0.5."""
    pixels = np.zeros((8, 8, 4), np.uint8)
    pixels[:, :4] = (255, 0, 0, 255)
    pixels[:, 4:] = (0, 255, 0, 255)
    pixels[0, :, 3] = 128
    path = tmp_path_factory.mktemp("card") / "halves.png"
    Image.fromarray(pixels).save(path)
    return Texture2D.from_file(str(path))


class RecordingContext(Context):
    def __init__(self):
        self.calls = []

    def draw(self, primitive, count, pass_setup):
        self.calls.append((primitive, count))
        Context.draw(self, primitive, count, pass_setup)


def draw_card(card, texture, *ids):
    """Draw `card` over a target cleared to CLEAR whose id attachment holds 9 where it was painted
    (the whole target when `ids` says so); the colour pixels (row 0 at the top) and the context."""
    stage = StageSetup()
    stage.frame_buffer = OffscreenTarget(WIDTH, HEIGHT)
    stage.clear_state.color = Vector4f(*CLEAR)
    context = RecordingContext()
    context.begin_scene(stage)
    if ids:
        GL.glClearBufferfv(GL.GL_COLOR, 1, (GL.GLfloat * 4)(9.0, 0.0, 0.0, 0.0))
    card.draw(texture, context, None)
    context.end_scene()
    pixels = np.frombuffer(stage.frame_buffer.color_texture.read_pixels(), np.uint8).reshape(HEIGHT, WIDTH, 4)
    context.reset_state()
    return pixels[::-1], stage.frame_buffer, context


def test_an_overlay_card_fills_its_fraction_of_the_target_with_the_texture(texture):
    # x from 0.25 to 0.75 of the width (10 to 30 pixels), y from 0.5 to 1.0 of the height (the top half).
    pixels, target, context = draw_card(OverlayCard(0.25, 0.5, 0.5, 0.5), texture, 9.0)
    clear = [round(channel * 255) for channel in CLEAR]
    assert context.calls == [(GL.GL_POINTS, 1)]
    assert pixels[2, 12].tolist() == [255, 0, 0, 255] and pixels[2, 27].tolist() == [0, 255, 0, 255]
    for x, y in ((9, 2), (30, 2), (15, 10), (15, 18)):
        assert pixels[y, x].tolist() == clear
    # The card is no object: where it lies the pick id reads 0, elsewhere it is left alone.
    assert target.get_pixel_id(15, 2) == 0.0 and target.get_pixel_id(15, 15) == 9.0


def test_an_overlay_card_passes_its_placement_as_32_bit_floats(texture):
    card = OverlayCard(0.1, y=0.2, width=0.3, height=0.4)
    draw_card(card, texture)
    program = int(GL.glGetIntegerv(GL.GL_CURRENT_PROGRAM))
    values = (GL.GLfloat * 4)()
    GL.glGetUniformfv(program, GL.glGetUniformLocation(program, "u_position"), values)
    assert list(values) == np.float32([0.1, 0.2, 0.3, 0.4]).tolist()
    sampler = GL.GLint()
    GL.glGetUniformiv(program, GL.glGetUniformLocation(program, "u_s_tex"), sampler)
    assert sampler.value == 0
    with pytest.raises(TypeError):
        OverlayCard("left", 0, 1, 1)
    with pytest.raises(TypeError):
        OverlayCard(0, 0, 1)


def test_a_cover_card_replaces_the_colour_and_keeps_the_targets_alpha(texture):
    pixels, target, context = draw_card(CoverCard(), texture)
    assert context.calls == [(GL.GL_POINTS, 1)]
    alpha = round(CLEAR[3] * 255)
    assert pixels[:, :WIDTH // 2 - 1].reshape(-1, 4).tolist() == [[255, 0, 0, alpha]] * (HEIGHT * (WIDTH // 2 - 1))
    assert pixels[:, WIDTH // 2 + 1:].reshape(-1, 4).tolist() == [[0, 255, 0, alpha]] * (HEIGHT * (WIDTH // 2 - 1))


def test_a_cover_card_checks_its_texture_and_context_and_neither_card_pickles(texture):
    card = CoverCard()
    with pytest.raises(TypeError):
        card.draw(object(), Context(), None)
    with pytest.raises(TypeError):
        card.draw(texture, object(), None)
    for instance in (card, OverlayCard(0, 0, 1, 1)):
        with pytest.raises(TypeError):
            pickle.dumps(instance)
