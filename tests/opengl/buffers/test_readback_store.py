import re
import struct

import numpy as np
import pytest
from OpenGL import GL

from tests.gl_queries import bound_buffer, buffer_bytes, integer
from tests.unraisable import unraisable_reports
from velk.opengl.buffers.frame_buffer import FrameBuffer
from velk.opengl.buffers.readback_store import ReadbackStore
from velk.opengl.buffers.texture import TextureParameters2D
from velk.opengl.framebuffer_binding import forget_framebuffer_binding
from velk.opengl.gl_errors import GlError


def store_id(store):
    return bound_buffer(store, GL.GL_PIXEL_PACK_BUFFER_BINDING)


def fill(store, values):
    """Write floats straight into the store's buffer, as a finished read-back would leave them."""
    GL.glBindBuffer(GL.GL_PIXEL_PACK_BUFFER, store_id(store))
    GL.glBufferSubData(GL.GL_PIXEL_PACK_BUFFER, 0, len(values) * 4, np.array(values, np.float32))
    GL.glBindBuffer(GL.GL_PIXEL_PACK_BUFFER, 0)


def buffer_usage(name):
    GL.glBindBuffer(GL.GL_PIXEL_PACK_BUFFER, name)
    usage = GL.glGetBufferParameteriv(GL.GL_PIXEL_PACK_BUFFER, GL.GL_BUFFER_USAGE).ravel()[0]
    GL.glBindBuffer(GL.GL_PIXEL_PACK_BUFFER, 0)
    return usage


@pytest.fixture
def two_layer_target():
    """A 3 x 2 framebuffer whose attachment 0 holds 7.0 everywhere and attachment 1 a float per pixel."""
    frame_buffer = FrameBuffer(3, 2)
    frame_buffer.setup()
    for name in ("decoy", "ids"):
        frame_buffer.add_color_attachment(name, TextureParameters2D.NEAREST_CLAMP, GL.GL_R32F, GL.GL_RED, GL.GL_FLOAT)
    bottom_first = np.array([[0.5, 1.5, 2.5], [3.25, 4.25, -5.75]], np.float32)
    ids = frame_buffer.color_textures[1]
    GL.glBindTexture(GL.GL_TEXTURE_2D, ids.gl_id)
    GL.glTexSubImage2D(GL.GL_TEXTURE_2D, 0, 0, 0, 3, 2, GL.GL_RED, GL.GL_FLOAT, bottom_first)
    GL.glBindTexture(GL.GL_TEXTURE_2D, frame_buffer.color_textures[0].gl_id)
    GL.glTexSubImage2D(GL.GL_TEXTURE_2D, 0, 0, 0, 3, 2, GL.GL_RED, GL.GL_FLOAT, np.full(6, 7.0, np.float32))
    GL.glBindTexture(GL.GL_TEXTURE_2D, 0)
    frame_buffer.begin()
    yield bottom_first
    frame_buffer.end()


def test_a_store_is_a_stream_read_buffer_of_four_bytes_per_pixel():
    store = ReadbackStore(5, 3)
    name = store_id(store)
    assert name != 0 and integer(GL.GL_PIXEL_PACK_BUFFER_BINDING) == 0
    assert len(buffer_bytes(GL.GL_PIXEL_PACK_BUFFER, name)) == 5 * 3 * 4
    assert buffer_usage(name) == GL.GL_STREAM_READ
    del store
    assert not GL.glIsBuffer(name)


@pytest.mark.parametrize("x, y, byte_offset", [(0, 0, 12), (2, 1, 8), (1, 0, 16), (0, 1, 0), (2, 0, 20)])
def test_read_single_maps_the_pixel_counted_from_the_top(x, y, byte_offset):
    store = ReadbackStore(3, 2)
    values = [0.125 + index for index in range(6)]
    fill(store, values)
    assert store.read_single(x, y) == values[byte_offset // 4]
    assert store.read_single(x=x, y=y) == values[byte_offset // 4]
    assert integer(GL.GL_PIXEL_PACK_BUFFER_BINDING) == 0


@pytest.mark.parametrize("x, y", [(-1, 0), (0, -1), (3, 0), (0, 2), (2**31 - 1, 2**31 - 1)])
def test_read_single_outside_the_store_gives_zero_and_maps_nothing(x, y):
    store = ReadbackStore(3, 2)
    fill(store, [9.0] * 6)
    assert store.read_single(x, y) == 0.0


def test_read_single_keeps_single_precision_exactly():
    store = ReadbackStore(1, 1)
    fill(store, [0.1])
    assert store.read_single(0, 0) == struct.unpack("f", struct.pack("f", 0.1))[0]


def test_read_target_copies_the_chosen_attachment_rows_bottom_first(two_layer_target):
    store = ReadbackStore(3, 2)
    GL.glReadBuffer(GL.GL_COLOR_ATTACHMENT0)
    store.read_target(1, 3, 2)
    assert GL.glGetIntegerv(GL.GL_READ_BUFFER) == GL.GL_NONE
    assert integer(GL.GL_PIXEL_PACK_BUFFER_BINDING) == 0
    stored = np.frombuffer(buffer_bytes(GL.GL_PIXEL_PACK_BUFFER, store_id(store)), np.float32)
    assert (stored == two_layer_target.ravel()).all()
    assert store.read_single(2, 0) == -5.75 and store.read_single(0, 1) == 0.5


@pytest.mark.parametrize("width, height", [(4, 1), (0, 3), (2, 0), (0, 0)])
def test_resize_keeps_the_buffer_name_and_takes_the_new_size(width, height):
    store = ReadbackStore(3, 2)
    name = store_id(store)
    store.resize(width, height)
    assert store_id(store) == name
    assert len(buffer_bytes(GL.GL_PIXEL_PACK_BUFFER, name)) == width * height * 4
    assert integer(GL.GL_PIXEL_PACK_BUFFER_BINDING) == 0
    if width == 0 or height == 0:
        assert store.read_single(0, 0) == 0.0  # an empty buffer has no pixel to map


def test_negative_sizes_are_refused():
    with pytest.raises(ValueError):
        ReadbackStore(-1, 2)
    store = ReadbackStore(2, 2)
    with pytest.raises(ValueError):
        store.resize(2, -2)
    assert len(buffer_bytes(GL.GL_PIXEL_PACK_BUFFER, store_id(store))) == 16


def test_buffer_data_allocates_whatever_is_bound():
    store = ReadbackStore(3, 2)
    other = GL.glGenBuffers(1)
    GL.glBindBuffer(GL.GL_PIXEL_PACK_BUFFER, other)
    store.buffer_data()
    assert integer(GL.GL_PIXEL_PACK_BUFFER_BINDING) == other
    GL.glBindBuffer(GL.GL_PIXEL_PACK_BUFFER, 0)
    assert len(buffer_bytes(GL.GL_PIXEL_PACK_BUFFER, other)) == 24
    GL.glDeleteBuffers(1, [other])


class RecordingStore(ReadbackStore):
    calls = None

    def bind(self):
        self.calls = (self.calls or []) + ["bind"]
        ReadbackStore.bind(self)

    def unbind(self):
        self.calls.append("unbind")
        ReadbackStore.unbind(self)

    def buffer_data(self):
        self.calls.append("buffer_data")
        ReadbackStore.buffer_data(self)


def test_the_store_calls_its_own_operations_through_python_overrides(two_layer_target):
    store = RecordingStore(3, 2)
    assert store.calls == ["bind", "buffer_data", "unbind"]
    store.calls = []
    store.read_target(1, 3, 2)
    assert store.read_single(1, 1) == 1.5
    assert store.calls == ["bind", "unbind", "bind", "unbind"]


class FailingBind(ReadbackStore):
    fail = False

    def bind(self):
        if self.fail:
            raise RuntimeError("bind failed")
        ReadbackStore.bind(self)


def test_read_operations_print_and_swallow_errors(two_layer_target):
    store = FailingBind(3, 2)
    store.read_target(1, 3, 2)
    store.fail = True
    with unraisable_reports() as reports:
        assert store.read_single(1, 1) == 0.0
        store.read_target(1, 3, 2)
    assert [report.message for report in reports] == ["bind failed", "bind failed"]
    assert "ReadbackStore.read_single" in str(reports[0].operation)
    assert "ReadbackStore.read_target" in str(reports[1].operation)
    # read_target stopped before it could put GL_NONE back; nothing else was left bound.
    assert integer(GL.GL_PIXEL_PACK_BUFFER_BINDING) == 0
    with pytest.raises(RuntimeError, match="bind failed"):
        store.resize(1, 1)
    with pytest.raises(TypeError):
        store.read_single("0", 0)


def test_signatures():
    assert ReadbackStore.read_single.__doc__.startswith("ReadbackStore.read_single(self, int x, int y) -> float")
    assert ReadbackStore.read_target.__doc__.startswith(
        "ReadbackStore.read_target(self, GLuint target_id, GLuint width, GLuint height) -> void")
    with pytest.raises(OverflowError, match="GLuint"):
        ReadbackStore(1, 1).read_target(-1, 1, 1)


def refused_reads():
    """(call, framebuffer to bind or None, expected message) of reads the store must refuse before GL."""
    return [
        ((1, 16, 8), "ids", "a region of 16 x 8 pixels does not fit a store of 3 x 2"),
        ((1, 2**31, 0), "ids", "a region of 2147483648 x 0 pixels does not fit"),
        ((1, 3, 2), None, "no frame buffer is bound for reading"),
        ((2, 3, 2), "ids", "frame buffer \\d+ has no colour attachment 2"),
        ((2**31 - 1, 3, 2), "ids", "colour attachment 2147483647 of the driver's \\d+"),
    ]


@pytest.mark.parametrize("arguments, bound, message", refused_reads())
def test_reads_that_do_not_fit_are_refused_before_the_driver_writes(two_layer_target, arguments, bound, message):
    store = ReadbackStore(3, 2)
    fill(store, [9.0] * 6)
    if bound is None:
        GL.glBindFramebuffer(GL.GL_READ_FRAMEBUFFER, 0)
        forget_framebuffer_binding()
    with unraisable_reports() as reports:
        store.read_target(*arguments)
    assert [report.error_type for report in reports] == [RuntimeError if bound is None else ValueError]
    assert re.search("ReadbackStore.read_target: " + message, reports[0].message)
    assert np.frombuffer(buffer_bytes(GL.GL_PIXEL_PACK_BUFFER, store_id(store)), np.float32).tolist() == [9.0] * 6
    assert integer(GL.GL_PIXEL_PACK_BUFFER_BINDING) == 0


@pytest.mark.parametrize("width, height, error, message", [
    (2**31 - 1, 2, GlError, r"ReadbackStore.buffer_data \(2147483647 x 2 floats\) failed: GL_OUT_OF_MEMORY"),
    (2**31 - 1, 2**31 - 1, MemoryError, "2147483647 x 2147483647 floats exceed any buffer"),
])
def test_a_store_too_large_for_the_driver_raises_and_holds_no_size(width, height, error, message):
    store = ReadbackStore(2, 2)
    with pytest.raises(error, match=message):
        store.resize(width, height)
    assert integer(GL.GL_PIXEL_PACK_BUFFER_BINDING) == 0
    with unraisable_reports() as reports:
        assert store.read_single(0, 0) == 0.0
    assert reports == []


@pytest.fixture
def host_framebuffer():
    """A framebuffer the host makes and fills with raw GL: two R32F attachments holding known floats."""
    bottom_first = [np.array([[1.0, 2.0, 3.0], [4.0, 5.0, 6.0]], np.float32),
                    np.array([[-0.5, 10.25, 20.5], [30.75, 40.0, 50.125]], np.float32)]
    framebuffer = GL.glGenFramebuffers(1)
    textures = GL.glGenTextures(2)
    GL.glBindFramebuffer(GL.GL_FRAMEBUFFER, framebuffer)
    for index, (texture, values) in enumerate(zip(textures, bottom_first)):
        GL.glBindTexture(GL.GL_TEXTURE_2D, texture)
        GL.glTexImage2D(GL.GL_TEXTURE_2D, 0, GL.GL_R32F, 3, 2, 0, GL.GL_RED, GL.GL_FLOAT, values)
        GL.glFramebufferTexture2D(GL.GL_FRAMEBUFFER, GL.GL_COLOR_ATTACHMENT0 + index, GL.GL_TEXTURE_2D, texture, 0)
    GL.glBindTexture(GL.GL_TEXTURE_2D, 0)
    GL.glDrawBuffers(2, [GL.GL_COLOR_ATTACHMENT0, GL.GL_COLOR_ATTACHMENT1])
    assert GL.glCheckFramebufferStatus(GL.GL_FRAMEBUFFER) == GL.GL_FRAMEBUFFER_COMPLETE
    GL.glBindFramebuffer(GL.GL_FRAMEBUFFER, 0)
    yield framebuffer, bottom_first
    GL.glBindFramebuffer(GL.GL_FRAMEBUFFER, 0)
    GL.glDeleteFramebuffers(1, [framebuffer])
    GL.glDeleteTextures(2, textures)


@pytest.mark.parametrize("target_id", [0, 1])
@pytest.mark.parametrize("bind_point", [GL.GL_FRAMEBUFFER, GL.GL_READ_FRAMEBUFFER])
def test_a_framebuffer_the_host_binds_after_a_velk_pass_is_read(host_framebuffer, target_id, bind_point):
    framebuffer, bottom_first = host_framebuffer
    # A pass of velk's own leaves it remembering that nothing is bound...
    velk_target = FrameBuffer(3, 2)
    velk_target.setup()
    velk_target.add_color_attachment("ids", TextureParameters2D.NEAREST_CLAMP, GL.GL_R32F, GL.GL_RED, GL.GL_FLOAT)
    velk_target.begin()
    velk_target.end()
    assert integer(GL.GL_READ_FRAMEBUFFER_BINDING) == 0
    # ...and the host binds its own with GL calls, telling velk nothing.
    GL.glBindFramebuffer(bind_point, framebuffer)
    store = ReadbackStore(3, 2)
    with unraisable_reports() as reports:
        store.read_target(target_id, 3, 2)
    assert reports == []
    stored = np.frombuffer(buffer_bytes(GL.GL_PIXEL_PACK_BUFFER, store_id(store)), np.float32)
    assert stored.tolist() == bottom_first[target_id].ravel().tolist()
    assert store.read_single(0, 0) == bottom_first[target_id][1, 0]
    assert GL.glGetIntegerv(GL.GL_READ_BUFFER) == GL.GL_NONE
    # What GL said is now remembered: a later velk pass puts the host's framebuffer back for reading.
    velk_target.begin()
    velk_target.end()
    assert integer(GL.GL_READ_FRAMEBUFFER_BINDING) == framebuffer
