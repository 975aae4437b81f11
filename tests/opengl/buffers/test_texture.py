import numpy as np
import pytest
from OpenGL import GL
from PIL import Image

from tests.gl_queries import integer, texture_image
from velk.opengl.buffers.texture import (Texture, Texture2D, TextureArray2D, TextureParameter2D,
                                         TextureParameters2D)
from velk.opengl.gl_errors import GlError
from velk.opengl.texture_unit import TextureUnits


def save_rgba(path, top_first):
    Image.fromarray(np.asarray(top_first, np.uint8), "RGBA").save(path)
    return str(path)


def tex_parameter(target, texture_id, pname):
    previous = integer(GL.GL_TEXTURE_BINDING_2D if target == GL.GL_TEXTURE_2D else GL.GL_TEXTURE_BINDING_2D_ARRAY)
    GL.glBindTexture(target, texture_id)
    value = int(GL.glGetTexParameteriv(target, pname))
    GL.glBindTexture(target, previous)
    return value


def level_size(texture_id, level):
    previous = integer(GL.GL_TEXTURE_BINDING_2D)
    GL.glBindTexture(GL.GL_TEXTURE_2D, texture_id)
    size = (int(GL.glGetTexLevelParameteriv(GL.GL_TEXTURE_2D, level, GL.GL_TEXTURE_WIDTH)),
            int(GL.glGetTexLevelParameteriv(GL.GL_TEXTURE_2D, level, GL.GL_TEXTURE_HEIGHT)))
    GL.glBindTexture(GL.GL_TEXTURE_2D, previous)
    return size


@pytest.fixture
def foreign_binding():
    """Textures of the host's left bound on the active unit: nothing of ours may replace them."""
    plain, array = GL.glGenTextures(2)
    GL.glBindTexture(GL.GL_TEXTURE_2D, plain)
    GL.glBindTexture(GL.GL_TEXTURE_2D_ARRAY, array)
    yield
    assert (integer(GL.GL_TEXTURE_BINDING_2D), integer(GL.GL_TEXTURE_BINDING_2D_ARRAY)) == (plain, array)
    GL.glBindTexture(GL.GL_TEXTURE_2D, 0)
    GL.glBindTexture(GL.GL_TEXTURE_2D_ARRAY, 0)
    GL.glDeleteTextures(2, [plain, array])


def test_parameter_sets_hold_their_enumerants():
    parameters = TextureParameter2D(GL.GL_LINEAR_MIPMAP_NEAREST, GL.GL_NEAREST, GL.GL_REPEAT, GL.GL_MIRRORED_REPEAT)
    assert (parameters.min_filter, parameters.mag_filter, parameters.wrap_s, parameters.wrap_t) == (
        GL.GL_LINEAR_MIPMAP_NEAREST, GL.GL_NEAREST, GL.GL_REPEAT, GL.GL_MIRRORED_REPEAT)
    with pytest.raises(AttributeError):
        parameters.min_filter = GL.GL_LINEAR
    with pytest.raises(OverflowError, match="GLenum"):
        TextureParameter2D(-1, GL.GL_NEAREST, GL.GL_REPEAT, GL.GL_REPEAT)
    wrap = TextureParameters2D.LINEAR_MIPMAP_WRAP
    assert (wrap.min_filter, wrap.wrap_s) == (GL.GL_LINEAR_MIPMAP_LINEAR, GL.GL_REPEAT)
    clamp = TextureParameters2D.NEAREST_CLAMP
    assert (clamp.min_filter, clamp.mag_filter, clamp.wrap_t) == (GL.GL_NEAREST, GL.GL_NEAREST, GL.GL_CLAMP_TO_EDGE)


@pytest.mark.parametrize("internal_format, format, component_type", [
    (GL.GL_RGBA8, GL.GL_RGBA, GL.GL_UNSIGNED_BYTE),
    (GL.GL_R32F, GL.GL_RED, GL.GL_FLOAT),
    (GL.GL_DEPTH24_STENCIL8, GL.GL_DEPTH_STENCIL, GL.GL_UNSIGNED_INT_24_8),
])
def test_empty_texture_has_its_size_format_and_parameters(foreign_binding, internal_format, format, component_type):
    texture = Texture2D(5, 3, TextureParameters2D.LINEAR_CLAMP, internal_format, format, component_type)
    assert (texture.width, texture.height, texture.target) == (5, 3, GL.GL_TEXTURE_2D)
    assert level_size(texture.gl_id, 0) == (5, 3)
    previous = integer(GL.GL_TEXTURE_BINDING_2D)
    GL.glBindTexture(GL.GL_TEXTURE_2D, texture.gl_id)
    assert int(GL.glGetTexLevelParameteriv(GL.GL_TEXTURE_2D, 0, GL.GL_TEXTURE_INTERNAL_FORMAT)) == internal_format
    GL.glBindTexture(GL.GL_TEXTURE_2D, previous)
    assert tex_parameter(GL.GL_TEXTURE_2D, texture.gl_id, GL.GL_TEXTURE_MIN_FILTER) == GL.GL_LINEAR
    assert tex_parameter(GL.GL_TEXTURE_2D, texture.gl_id, GL.GL_TEXTURE_WRAP_T) == GL.GL_CLAMP_TO_EDGE
    # Without mipmaps the texture must be complete with its one level.
    assert tex_parameter(GL.GL_TEXTURE_2D, texture.gl_id, GL.GL_TEXTURE_MAX_LEVEL) == 0


def test_texture_without_parameters_samples_nearest_and_clamps():
    texture = Texture2D(2, 2)
    assert texture.parameters is TextureParameters2D.NEAREST_CLAMP
    assert (texture.internal_format, texture.format, texture.component_type) == (
        GL.GL_RGBA8, GL.GL_RGBA, GL.GL_UNSIGNED_BYTE)
    assert tex_parameter(GL.GL_TEXTURE_2D, texture.gl_id, GL.GL_TEXTURE_MAG_FILTER) == GL.GL_NEAREST


def test_from_file_uploads_the_picture_bottom_row_first(tmp_path, foreign_binding):
    top_first = np.arange(3 * 2 * 4, dtype=np.uint8).reshape(2, 3, 4) * 10
    texture = Texture2D.from_file(save_rgba(tmp_path / "p.png", top_first), TextureParameters2D.NEAREST_CLAMP)
    assert (texture.width, texture.height) == (3, 2)
    assert (texture_image(texture.gl_id, 3, 2) == top_first[::-1]).all()


def test_from_file_builds_the_mipmaps_its_filter_samples(tmp_path):
    top_first = np.zeros((4, 4, 4), np.uint8)
    top_first[:, :2] = [200, 0, 100, 255]
    top_first[:, 2:] = [0, 100, 0, 255]
    texture = Texture2D.from_file(save_rgba(tmp_path / "p.png", top_first), TextureParameters2D.LINEAR_MIPMAP_WRAP)
    assert tex_parameter(GL.GL_TEXTURE_2D, texture.gl_id, GL.GL_TEXTURE_MIN_FILTER) == GL.GL_LINEAR_MIPMAP_LINEAR
    assert level_size(texture.gl_id, 2) == (1, 1)
    smallest = texture_image(texture.gl_id, 1, 1, level=2)
    assert np.abs(smallest.astype(int) - [100, 50, 50, 255]).max() <= 1


def test_from_file_refuses_missing_and_broken_files(tmp_path):
    with pytest.raises(FileNotFoundError, match="nothing.png"):
        Texture2D.from_file(str(tmp_path / "nothing.png"), None)
    (tmp_path / "broken.png").write_bytes(b"\x89PNG broken")
    with pytest.raises(ValueError, match="broken.png"):
        Texture2D.from_file(str(tmp_path / "broken.png"), None)


def test_loads_with_no_context_current_say_so_before_opening_the_file(tmp_path, gl_context):
    array = TextureArray2D(2, 2, 1, None)
    gl_context.release()
    try:
        # The file does not exist: had it been opened, the error would be FileNotFoundError.
        for load in (lambda: Texture2D.from_file(str(tmp_path / "nothing.png")),
                     lambda: array.load_layer_from_file(0, str(tmp_path / "nothing.png"))):
            with pytest.raises(GlError, match="needs a current GL context, with GLEW initialised for it"):
                load()
    finally:
        gl_context.make_current()


def test_resize_reallocates_the_same_texture(foreign_binding):
    texture = Texture2D(4, 4, None, GL.GL_R32F, GL.GL_RED, GL.GL_FLOAT)
    name = texture.gl_id
    texture.resize(7, 2)
    assert (texture.gl_id, texture.width, texture.height) == (name, 7, 2)
    assert level_size(name, 0) == (7, 2)
    with pytest.raises(ValueError):
        texture.resize(-1, 2)
    assert level_size(name, 0) == (7, 2)


def test_sizes_beyond_the_driver_or_below_zero_are_refused():
    largest = integer(GL.GL_MAX_TEXTURE_SIZE)
    with pytest.raises(ValueError, match="limit"):
        Texture2D(largest + 1, 1)
    with pytest.raises(ValueError):
        Texture2D(-1, 1)


def test_destroying_a_texture_deletes_its_name():
    texture = Texture2D(1, 1)
    name = texture.gl_id
    assert GL.glIsTexture(name)
    del texture
    assert not GL.glIsTexture(name)


def test_texture_array_loads_each_layer(tmp_path, foreign_binding):
    array = TextureArray2D(2, 2, 3, TextureParameters2D.NEAREST_CLAMP)
    assert (array.width, array.height, array.layers, array.target) == (2, 2, 3, GL.GL_TEXTURE_2D_ARRAY)
    red = np.full((2, 2, 4), [255, 0, 0, 255], np.uint8)
    blue_top = np.full((2, 2, 4), [0, 0, 255, 255], np.uint8)
    blue_top[1] = [0, 255, 0, 255]
    array.load_layer_from_file(2, save_rgba(tmp_path / "red.png", red))
    array.load_layer_from_file(0, save_rgba(tmp_path / "blue.png", blue_top))
    layers = texture_image(array.gl_id, 2, 2, layers=3)
    assert (layers[2] == red).all()
    assert (layers[0] == blue_top[::-1]).all()


def test_texture_array_refuses_wrong_layers_and_sizes(tmp_path):
    array = TextureArray2D(2, 2, 2, None)
    path = save_rgba(tmp_path / "small.png", np.zeros((1, 2, 4)))
    with pytest.raises(IndexError):
        array.load_layer_from_file(2, path)
    with pytest.raises(IndexError):
        array.load_layer_from_file(-1, path)
    with pytest.raises(ValueError, match="small.png is 2 x 1 pixels, the layers are 2 x 2"):
        array.load_layer_from_file(0, path)
    # Compared from the header: these pixels would not even decode.
    data = (tmp_path / "small.png").read_bytes()
    idat = data.index(b"IDAT")
    (tmp_path / "small.png").write_bytes(data[:idat + 4] + bytes(len(data) - idat - 4))
    with pytest.raises(ValueError, match="small.png is 2 x 1 pixels, the layers are 2 x 2"):
        array.load_layer_from_file(0, path)
    with pytest.raises(ValueError):
        TextureArray2D(2, 2, integer(GL.GL_MAX_ARRAY_TEXTURE_LAYERS) + 1, None)


def test_read_pixels_returns_level_zero_in_the_textures_own_format(tmp_path, foreign_binding):
    top_first = np.arange(3 * 2 * 4, dtype=np.uint8).reshape(2, 3, 4) * 10
    texture = Texture2D.from_file(save_rgba(tmp_path / "p.png", top_first), TextureParameters2D.NEAREST_CLAMP)
    assert texture.read_pixels() == top_first[::-1].tobytes()
    ids = Texture2D(3, 1, None, GL.GL_R32F, GL.GL_RED, GL.GL_FLOAT)
    values = np.array([0.5, -2.25, 1e9], np.float32)
    host_texture = integer(GL.GL_TEXTURE_BINDING_2D)
    GL.glBindTexture(GL.GL_TEXTURE_2D, ids.gl_id)
    GL.glTexSubImage2D(GL.GL_TEXTURE_2D, 0, 0, 0, 3, 1, GL.GL_RED, GL.GL_FLOAT, values)
    GL.glBindTexture(GL.GL_TEXTURE_2D, host_texture)
    assert np.frombuffer(ids.read_pixels(), np.float32).tolist() == values.tolist()


@pytest.mark.parametrize("internal_format, format, component_type, errors", [
    (0, GL.GL_RGBA, GL.GL_UNSIGNED_BYTE, "GL_INVALID_VALUE"),
    (GL.GL_RGBA8, 2**31 - 1, GL.GL_UNSIGNED_BYTE, "GL_INVALID_ENUM"),
    (GL.GL_RGBA8, GL.GL_RGBA, 0, "GL_INVALID_ENUM"),
    (GL.GL_DEPTH24_STENCIL8, GL.GL_RGBA, GL.GL_UNSIGNED_BYTE, "GL_INVALID_OPERATION"),
])
def test_formats_the_driver_refuses_raise_naming_them(foreign_binding, internal_format, format, component_type,
                                                     errors):
    with pytest.raises(GlError, match=r"Texture2D of 2 x 2, internal format 0x%x, format 0x%x, type 0x%x failed: %s$"
                       % (internal_format, format, component_type, errors)):
        Texture2D(2, 2, None, internal_format, format, component_type)


def test_a_plain_texture_has_no_target_and_refuses_what_needs_one():
    texture = Texture()
    assert texture.gl_id != 0 and texture.target == 0
    with pytest.raises(TypeError, match="Texture.generate_mipmaps: a plain Texture has no GL target"):
        texture.generate_mipmaps()
    with pytest.raises(TypeError, match="TextureUnits.set_texture: a plain Texture has no GL target"):
        TextureUnits().set_texture(0, texture)


def test_a_texture_made_without_its_init_is_an_rgba8_texture_of_no_size():
    texture = Texture2D.__new__(Texture2D)
    assert (texture.width, texture.height, texture.internal_format) == (0, 0, GL.GL_RGBA8)
    texture.resize(2, 3)
    assert texture_image(texture.gl_id, 2, 3).shape == (3, 2, 4)
