import gc
import os
import struct
import subprocess
import sys

import numpy as np
import pytest
from OpenGL import GL

import velk.opengl.buffers.offscreen_target as offscreen_target
from tests.gl_drawing import IdPainter, initial_raster_state
from tests.gl_queries import buffer_bytes, integer, texture_image
from tests.unraisable import unraisable_reports
from velk.opengl.buffers.offscreen_target import OffscreenTarget
from velk.opengl.buffers.texture import Texture2D, TextureParameter2D

RED, BLUE = (1.0, 0.0, 0.0, 1.0), (0.0, 0.0, 1.0, 1.0)


@pytest.fixture
def painter():
    painter = IdPainter()
    # The passes never clear the depth attachment (Mesa starts it at 0.0): a depth test left on by an
    # earlier test discards every fragment.
    initial_raster_state()
    yield painter
    painter.release()


def single(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def draw_pass(target, size, shapes, painter):
    """One pass: clear both attachments, fill each (corners, colour, id) shape, end."""
    target.begin()
    GL.glClearBufferfv(GL.GL_COLOR, 0, [0, 0, 0, 0])
    GL.glClearBufferfv(GL.GL_COLOR, 1, [0, 0, 0, 0])
    for corners, color, pick_id in shapes:
        painter.fill(corners, color, pick_id, size)
    target.end()


def expected_ids(size, shapes):
    """The id of the last shape covering each pixel centre, rows from the top."""
    width, height = size
    ids = np.zeros((height, width), np.float32)
    ys, xs = np.mgrid[0:height, 0:width] + 0.5
    for corners, _, pick_id in shapes:
        signs = []
        for (x0, y0), (x1, y1) in zip(corners, corners[1:] + corners[:1]):
            signs.append((x1 - x0) * (ys - y0) - (y1 - y0) * (xs - x0))
        inside = np.all([s > 0 for s in signs], axis=0) | np.all([s < 0 for s in signs], axis=0)
        ids[inside] = pick_id
    return ids


def picked(target, size):
    width, height = size
    return np.array([[target.get_pixel_id(x, y) for x in range(width)] for y in range(height)], np.float32)


def rectangle(left, top, right, bottom):
    return [(left, top), (left, bottom), (right, bottom), (right, top)]


SHAPES = [
    (rectangle(1, 1, 3, 4), RED, 1.5),
    # No pixel centre lies on the slanted edge, so coverage does not hang on GL's tie rules.
    ([(4, 0), (7, 0), (7, 2.5)], BLUE, 0.1),
    (rectangle(0, 4, 2, 5), BLUE, 70000.25),
]


def test_picking_returns_each_shapes_id_from_the_top_left(painter):
    target = OffscreenTarget(7, 5)
    draw_pass(target, (7, 5), SHAPES, painter)
    ids = picked(target, (7, 5))
    assert (ids == expected_ids((7, 5), SHAPES)).all()
    assert ids[1, 1] == 1.5 and ids[0, 6] == single(0.1) and ids[4, 0] == 70000.25
    assert ids[0, 0] == 0.0 and ids[4, 6] == 0.0
    # The colour attachment got the colours; GL stores its rows bottom first.
    color = texture_image(target.color_texture.gl_id, 7, 5)[::-1]
    assert (color[1, 1] == [255, 0, 0, 255]).all() and (color[0, 6] == [0, 0, 255, 255]).all()
    assert (color[0, 0] == 0).all()


@pytest.mark.parametrize("x, y", [(-1, 0), (0, -1), (7, 0), (0, 5), (-2**31, 2**31 - 1), (100, 100)])
def test_points_outside_the_target_give_zero_without_gl_calls(painter, x, y):
    target = OffscreenTarget(7, 5)
    draw_pass(target, (7, 5), [(rectangle(0, 0, 7, 5), RED, 3.0)], painter)
    assert target.get_pixel_id(6, 4) == 3.0
    foreign = GL.glGenBuffers(1)
    GL.glBindBuffer(GL.GL_PIXEL_PACK_BUFFER, foreign)
    try:
        assert target.get_pixel_id(x, y) == 0.0
        assert integer(GL.GL_PIXEL_PACK_BUFFER_BINDING) == foreign
    finally:
        GL.glBindBuffer(GL.GL_PIXEL_PACK_BUFFER, 0)
        GL.glDeleteBuffers(1, [foreign])


def test_get_pixel_id_reads_the_store_row_from_the_top():
    target = OffscreenTarget(3, 2)
    target.readback_store.bind()
    GL.glBufferSubData(GL.GL_PIXEL_PACK_BUFFER, 0, 24, np.arange(6, dtype=np.float32) + 0.5)
    target.readback_store.unbind()
    assert target.get_pixel_id(0, 0) == 3.5  # bytes 12 to 15
    assert target.get_pixel_id(2, 1) == 2.5  # bytes 8 to 11


def test_resize_takes_effect_for_the_next_pass(painter):
    target = OffscreenTarget(4, 4)
    target.resize(3, 6)
    for texture in (target.color_texture, target.id_texture, target.depth_texture):
        assert (texture.width, texture.height) == (3, 6)
    target.readback_store.bind()
    assert int(GL.glGetBufferParameteriv(GL.GL_PIXEL_PACK_BUFFER, GL.GL_BUFFER_SIZE)) == 3 * 6 * 4
    target.readback_store.unbind()
    shapes = [(rectangle(0, 3, 3, 6), RED, -2.75), (rectangle(1, 0, 2, 2), BLUE, 0.5)]
    draw_pass(target, (3, 6), shapes, painter)
    assert (picked(target, (3, 6)) == expected_ids((3, 6), shapes)).all()
    assert target.get_pixel_id(3, 0) == 0.0 and target.get_pixel_id(0, 6) == 0.0


def test_resize_truncates_float_sizes(painter):
    target = OffscreenTarget(2, 2)
    target.resize(4.9, 3.2)
    assert (target.id_texture.width, target.id_texture.height) == (4, 3)
    draw_pass(target, (4, 3), [(rectangle(0, 0, 4, 3), RED, 8.0)], painter)
    assert target.get_pixel_id(3, 2) == 8.0 and target.get_pixel_id(4, 2) == 0.0


def test_end_reads_the_id_attachment_and_leaves_no_read_buffer(painter):
    target = OffscreenTarget(2, 2)
    draw_pass(target, (2, 2), [(rectangle(0, 0, 2, 2), (0.25, 0.5, 0.75, 1.0), 6.5)], painter)
    assert target.get_pixel_id(1, 1) == 6.5  # the colour attachment's red would read 0.25
    stored = np.frombuffer(buffer_bytes(GL.GL_PIXEL_PACK_BUFFER, _store_name(target)), np.float32)
    assert (stored == 6.5).all()
    # The frame buffer's read buffer was left at GL_NONE by the read-back, before end() unbound it.
    target.begin()
    assert integer(GL.GL_READ_BUFFER) == GL.GL_NONE
    target.end()


def _store_name(target):
    target.readback_store.bind()
    name = integer(GL.GL_PIXEL_PACK_BUFFER_BINDING)
    target.readback_store.unbind()
    return name


@pytest.mark.parametrize("width, height", [(0, 4), (4, 0), (0, 0)])
def test_a_target_of_no_pixels_picks_nothing(painter, width, height):
    target = OffscreenTarget(width, height)
    draw_pass(target, (max(width, 1), max(height, 1)), [(rectangle(0, 0, 1, 1), RED, 1.0)], painter)
    assert target.get_pixel_id(0, 0) == 0.0


def test_attachments_and_their_parameters(monkeypatch):
    target = OffscreenTarget(3, 2)
    assert (target.color_texture.internal_format, target.id_texture.internal_format) == (GL.GL_RGBA8, GL.GL_R32F)
    assert target.color_texture.parameters is offscreen_target.LINEAR_CLAMP_TO_EDGE
    assert target.id_texture.parameters is offscreen_target.NEAREST_CLAMP_TO_EDGE
    assert target.depth_texture.internal_format == GL.GL_DEPTH24_STENCIL8
    ids = offscreen_target.NEAREST_CLAMP_TO_EDGE
    assert (ids.min_filter, ids.mag_filter, ids.wrap_s, ids.wrap_t) == (
        GL.GL_NEAREST, GL.GL_NEAREST, GL.GL_CLAMP_TO_EDGE, GL.GL_CLAMP_TO_EDGE)
    for name in ("color_texture", "id_texture", "depth_texture", "readback_store"):
        with pytest.raises(AttributeError):
            setattr(target, name, None)
    assert not hasattr(target, "frame_buffer") and not hasattr(offscreen_target, "ID_ATTACHMENT_INDEX")

    replacement = TextureParameter2D(GL.GL_LINEAR, GL.GL_NEAREST, GL.GL_REPEAT, GL.GL_REPEAT)
    monkeypatch.setattr(offscreen_target, "NEAREST_CLAMP_TO_EDGE", replacement)
    assert OffscreenTarget(1, 1).id_texture.parameters is replacement
    monkeypatch.setattr(offscreen_target, "NEAREST_CLAMP_TO_EDGE", "nearest")
    with pytest.raises(TypeError, match="Cannot convert str to .*TextureParameter2D"):
        OffscreenTarget(1, 1)
    monkeypatch.delattr(offscreen_target, "LINEAR_CLAMP_TO_EDGE")
    with pytest.raises(NameError, match="LINEAR_CLAMP_TO_EDGE"):
        OffscreenTarget(1, 1)


def test_operations_print_and_swallow_their_errors():
    target = OffscreenTarget(3, 2)
    with unraisable_reports() as reports:
        target.resize(-1, 5)
    assert [report.error_type for report in reports] == [ValueError]
    assert str(reports[0].operation).endswith("offscreen_target.OffscreenTarget.resize")
    assert (target.id_texture.width, target.id_texture.height) == (3, 2)
    with pytest.raises(TypeError):
        target.get_pixel_id(None, 0)
    with pytest.raises(TypeError, match="__cinit__"):
        OffscreenTarget(1)
    with pytest.raises(ValueError):
        OffscreenTarget(-1, 1)


def test_destroying_the_target_releases_its_gl_objects():
    target = OffscreenTarget(2, 2)
    textures = [target.color_texture.gl_id, target.id_texture.gl_id, target.depth_texture.gl_id]
    store = _store_name(target)
    del target
    assert not any(GL.glIsTexture(name) for name in textures)
    assert not GL.glIsBuffer(store)


@pytest.mark.parametrize("missing, reported", [
    (["texture", "readback_store", "frame_buffer"], "texture"),
    (["readback_store", "frame_buffer"], "readback_store"),
    (["frame_buffer"], "frame_buffer"),
])
def test_the_module_loads_textures_then_the_read_back_store_then_the_frame_buffer(missing, reported):
    # Run apart: this process has the modules loaded already.
    script = ("import sys\nfor name in %r: sys.modules['velk.opengl.buffers.' + name] = None\n"
              "import velk.opengl.buffers.offscreen_target" % missing)
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
    result = subprocess.run([sys.executable, "-c", script], cwd=root, capture_output=True, text=True)
    assert result.returncode != 0
    assert "import of velk.opengl.buffers.%s halted" % reported in result.stderr.splitlines()[-1]


@pytest.mark.parametrize("name, signature", [
    ("begin", "OffscreenTarget.begin(self) -> void"),
    ("end", "OffscreenTarget.end(self) -> void"),
    ("get_pixel_id", "OffscreenTarget.get_pixel_id(self, int x, int y) -> float"),
    ("resize", "OffscreenTarget.resize(self, int width, int height) -> void"),
])
def test_docstrings_are_signature_lines(name, signature):
    assert getattr(OffscreenTarget, name).__doc__ == signature


def test_passes_end_innermost_first_and_a_refused_end_changes_nothing(painter):
    first, second = OffscreenTarget(8, 4), OffscreenTarget(8, 4)
    with unraisable_reports() as reports:
        first.end()
        first.begin()
        painter.fill_rectangle(0, 0, 8, 4, RED, 3.0, (8, 4))
        second.begin()
        second_framebuffer = integer(GL.GL_DRAW_FRAMEBUFFER_BINDING)
        painter.fill_rectangle(0, 0, 8, 4, BLUE, 4.0, (8, 4))
        first.end()
        first.begin()
        second.end()
        first.end()
    assert [report.message for report in reports] == [
        "OffscreenTarget.end: no pass of this frame buffer has begun",
        "OffscreenTarget.end: framebuffer %d of another pass is bound; passes end in the reverse order of their "
        "beginnings" % second_framebuffer,
        "FrameBuffer.begin: this frame buffer's pass has begun already; end() it first"]
    assert (first.get_pixel_id(1, 1), second.get_pixel_id(1, 1)) == (3.0, 4.0)
    assert integer(GL.GL_DRAW_FRAMEBUFFER_BINDING) == 0


def test_a_read_larger_than_the_store_is_refused_and_the_heap_stays_whole(painter):
    target = OffscreenTarget(8, 8)
    target.begin()
    painter.fill_rectangle(0, 0, 8, 8, RED, 6.0, (8, 8))
    with unraisable_reports() as reports:
        target.readback_store.read_target(1, 16, 8)
    target.end()
    del target
    gc.collect()
    assert [report.message for report in reports] == [
        "ReadbackStore.read_target: a region of 16 x 8 pixels does not fit a store of 8 x 8"]
