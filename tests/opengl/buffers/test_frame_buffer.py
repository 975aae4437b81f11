import numpy as np
import pytest
from OpenGL import GL

from tests.gl_drawing import IdPainter, initial_raster_state
from tests.gl_queries import integer, texture_image
from velk.opengl.buffers.frame_buffer import FrameBuffer
from velk.opengl.buffers.texture import Texture2D, TextureParameters2D
from velk.opengl.context import Context


def attachment(framebuffer, point, pname=GL.GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME):
    previous = integer(GL.GL_READ_FRAMEBUFFER_BINDING)
    GL.glBindFramebuffer(GL.GL_READ_FRAMEBUFFER, framebuffer)
    value = int(GL.glGetFramebufferAttachmentParameteriv(GL.GL_READ_FRAMEBUFFER, point, pname))
    GL.glBindFramebuffer(GL.GL_READ_FRAMEBUFFER, previous)
    return value


def picking_frame_buffer(width, height):
    frame_buffer = FrameBuffer(width, height)
    frame_buffer.setup()
    frame_buffer.add_color_attachment("color", TextureParameters2D.LINEAR_CLAMP, GL.GL_RGBA8, GL.GL_RGBA,
                                      GL.GL_UNSIGNED_BYTE)
    frame_buffer.add_color_attachment("id", TextureParameters2D.NEAREST_CLAMP, GL.GL_R32F, GL.GL_RED, GL.GL_FLOAT)
    return frame_buffer


def test_setup_attaches_a_depth_stencil_texture():
    frame_buffer = FrameBuffer(6, 4)
    assert frame_buffer.gl_id == 0 and frame_buffer.depth_texture is None
    frame_buffer.setup()
    depth = frame_buffer.depth_texture
    assert isinstance(depth, Texture2D)
    assert (depth.width, depth.height, depth.internal_format) == (6, 4, GL.GL_DEPTH24_STENCIL8)
    assert attachment(frame_buffer.gl_id, GL.GL_DEPTH_ATTACHMENT) == depth.gl_id
    assert attachment(frame_buffer.gl_id, GL.GL_STENCIL_ATTACHMENT) == depth.gl_id
    with pytest.raises(RuntimeError):
        frame_buffer.setup()


def test_colour_attachments_are_made_in_order_and_drawn_together():
    frame_buffer = picking_frame_buffer(5, 3)
    color, ids = frame_buffer.color_textures
    assert frame_buffer.attachment_names == ["color", "id"]
    assert (ids.width, ids.height, ids.internal_format, ids.parameters) == (
        5, 3, GL.GL_R32F, TextureParameters2D.NEAREST_CLAMP)
    assert attachment(frame_buffer.gl_id, GL.GL_COLOR_ATTACHMENT0) == color.gl_id
    assert attachment(frame_buffer.gl_id, GL.GL_COLOR_ATTACHMENT1) == ids.gl_id
    frame_buffer.begin()
    try:
        assert GL.glCheckFramebufferStatus(GL.GL_FRAMEBUFFER) == GL.GL_FRAMEBUFFER_COMPLETE
        assert [integer(GL.GL_DRAW_BUFFER0), integer(GL.GL_DRAW_BUFFER1)] == [
            GL.GL_COLOR_ATTACHMENT0, GL.GL_COLOR_ATTACHMENT1]
    finally:
        frame_buffer.end()


def test_begin_binds_and_sizes_end_restores():
    frame_buffer = picking_frame_buffer(7, 5)
    host_draw, host_read = GL.glGenFramebuffers(2)
    GL.glBindFramebuffer(GL.GL_DRAW_FRAMEBUFFER, host_draw)
    GL.glBindFramebuffer(GL.GL_READ_FRAMEBUFFER, host_read)
    GL.glViewport(1, 2, 30, 40)
    # Bound behind velk's back: a host says so, as after any GL state of its own.
    Context().reset_state()
    try:
        frame_buffer.begin()
        assert integer(GL.GL_DRAW_FRAMEBUFFER_BINDING) == frame_buffer.gl_id
        assert integer(GL.GL_READ_FRAMEBUFFER_BINDING) == frame_buffer.gl_id
        assert list(GL.glGetIntegerv(GL.GL_VIEWPORT)) == [0, 0, 7, 5]
        frame_buffer.end()
        assert integer(GL.GL_DRAW_FRAMEBUFFER_BINDING) == host_draw
        assert integer(GL.GL_READ_FRAMEBUFFER_BINDING) == host_read
        assert list(GL.glGetIntegerv(GL.GL_VIEWPORT)) == [1, 2, 30, 40]
    finally:
        GL.glBindFramebuffer(GL.GL_FRAMEBUFFER, 0)
        GL.glDeleteFramebuffers(2, [host_draw, host_read])


def test_a_pass_draws_colour_and_id_into_their_attachments():
    frame_buffer = picking_frame_buffer(4, 4)
    painter = IdPainter()
    # The depth attachment is never cleared (Mesa starts it at 0.0): a depth test left on by an earlier
    # test discards every fragment.
    initial_raster_state()
    try:
        frame_buffer.begin()
        GL.glClearBufferfv(GL.GL_COLOR, 0, [0, 0, 0, 0])
        GL.glClearBufferfv(GL.GL_COLOR, 1, [0, 0, 0, 0])
        painter.fill_rectangle(0, 0, 2, 4, (1.0, 0.0, 0.0, 1.0), 2.5, (4, 4))
        frame_buffer.end()
    finally:
        painter.release()
    color, ids = frame_buffer.color_textures
    rgba = texture_image(color.gl_id, 4, 4)
    id_image = texture_image(ids.gl_id, 4, 4, format=GL.GL_RED, component_type=GL.GL_FLOAT,
                             dtype=np.float32, channels=1)[..., 0]
    assert (rgba[:, :2] == [255, 0, 0, 255]).all() and (rgba[:, 2:] == 0).all()
    assert (id_image[:, :2] == 2.5).all() and (id_image[:, 2:] == 0.0).all()


def test_resize_resizes_every_attachment():
    frame_buffer = picking_frame_buffer(4, 4)
    names = [texture.gl_id for texture in [frame_buffer.depth_texture] + frame_buffer.color_textures]
    frame_buffer.resize(9, 2)
    assert (frame_buffer.width, frame_buffer.height) == (9, 2)
    for texture, name in zip([frame_buffer.depth_texture] + frame_buffer.color_textures, names):
        assert (texture.gl_id, texture.width, texture.height) == (name, 9, 2)
    frame_buffer.begin()
    assert GL.glCheckFramebufferStatus(GL.GL_FRAMEBUFFER) == GL.GL_FRAMEBUFFER_COMPLETE
    assert list(GL.glGetIntegerv(GL.GL_VIEWPORT)) == [0, 0, 9, 2]
    frame_buffer.end()


def test_a_frame_buffer_of_no_pixels_stays_complete():
    frame_buffer = picking_frame_buffer(0, 3)
    frame_buffer.resize(5, 0)
    frame_buffer.begin()
    assert GL.glCheckFramebufferStatus(GL.GL_FRAMEBUFFER) == GL.GL_FRAMEBUFFER_COMPLETE
    assert list(GL.glGetIntegerv(GL.GL_VIEWPORT))[2:] == [5, 0]
    GL.glClear(GL.GL_COLOR_BUFFER_BIT | GL.GL_DEPTH_BUFFER_BIT)  # must not raise an invalid-framebuffer error
    frame_buffer.end()


def test_misuse_is_refused():
    frame_buffer = FrameBuffer(2, 2)
    with pytest.raises(RuntimeError):
        frame_buffer.add_color_attachment("color", None, GL.GL_RGBA8, GL.GL_RGBA, GL.GL_UNSIGNED_BYTE)
    with pytest.raises(RuntimeError):
        frame_buffer.begin()
    with pytest.raises(ValueError):
        FrameBuffer(-1, 2)
    frame_buffer.setup()
    # A depth format cannot be a colour attachment: refused, and the frame buffer stays usable.
    with pytest.raises(ValueError, match="incomplete"):
        frame_buffer.add_color_attachment("bad", None, GL.GL_DEPTH_COMPONENT24, GL.GL_DEPTH_COMPONENT, GL.GL_FLOAT)
    assert frame_buffer.color_textures == []
    frame_buffer.add_color_attachment("color", None, GL.GL_RGBA8, GL.GL_RGBA, GL.GL_UNSIGNED_BYTE)
    assert attachment(frame_buffer.gl_id, GL.GL_COLOR_ATTACHMENT0) == frame_buffer.color_textures[0].gl_id


def test_destroying_a_frame_buffer_deletes_its_gl_objects():
    frame_buffer = picking_frame_buffer(2, 2)
    framebuffer = frame_buffer.gl_id
    textures = [frame_buffer.depth_texture.gl_id] + [texture.gl_id for texture in frame_buffer.color_textures]
    del frame_buffer
    assert not GL.glIsFramebuffer(framebuffer)
    assert not any(GL.glIsTexture(name) for name in textures)
