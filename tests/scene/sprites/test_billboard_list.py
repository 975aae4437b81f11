"""The billboard list: how it is built, what one draw does in GL, and where placement puts sprites."""
import math
import pickle
import struct
from types import SimpleNamespace

import numpy as np
import pytest
from OpenGL import GL

from quallo.matrix4 import Matrix4
from quallo.rectanglef import Rectanglef
from quallo.vector2 import Vector2
from quallo.vector2f import Vector2f
from quallo.vector3 import Vector3
from quallo.vector4f import Vector4f
from tests.gl_drawing import RenderTarget
from tests.gl_queries import buffer_bytes, integer
from tests.scene.sprites.conftest import screen_camera
from tests.scene.sprites.sprite_records import DEPTH_INDEX, floats_of, numbered, uploaded
from velk.opengl.buffers.texture import Texture2D, TextureArray2D, TextureParameters2D
from velk.scene.sprites.billboard_list import BillboardList
from velk.scene.sprites.sprite_atlas import Sprite

WHITE, CLEAR = Vector4f(1, 1, 1, 1), Vector4f(0, 0, 0, 0)


def single(value):
    return struct.unpack("f", struct.pack("f", value))[0]


@pytest.fixture(scope="module")
def sprites():
    return BillboardList("arguments", "are", ignored=True)


@pytest.fixture(scope="module")
def render_target():
    target = RenderTarget(8, 8)
    yield target
    target.release()


@pytest.fixture
def drawing(render_target):
    """Draws go to a small target of their own."""
    with render_target:
        yield


@pytest.fixture(scope="module")
def texture():
    return Texture2D(4, 4)


def sprite(x0, y0, x1, y1):
    return Sprite(Vector2f(0.25, 0.5), Vector2f(0.75, 1.0), Vector2f(x0, y0), Vector2f(x1, y1))


def place(sprites, camera, position=(0.5, -0.25, 0.0), pixel_offset=(0, 0), bounds=(0, 0, 32, 16), scale=1.0):
    sprites.add_sprite(sprite(*bounds), camera, Vector3(*position), Vector2(*pixel_offset), 0.25,
                       Vector4f(1, 0, 0, 1), Vector4f(0, 1, 0, 1), Vector4f(0, 0, 1, 1), scale, 3.0, 42.0)


class RecordingContext:
    """The real draw context, with a log of what the list asks of it and of its texture units."""

    def __init__(self, context):
        self.context, self.log = context, []
        self.texture_units = self

    def set_texture_sampler(self, unit, sampler):
        self.log.append(("sampler", unit, None if sampler is None else sampler.gl_id))
        self.context.texture_units.set_texture_sampler(unit, sampler)

    def set_texture(self, unit, texture):
        self.log.append(("texture", unit, texture.gl_id))
        self.context.texture_units.set_texture(unit, texture)

    def draw(self, primitive, count, pass_setup):
        self.log.append(("draw", primitive, count, integer(GL.GL_SAMPLER_BINDING)))
        self.context.draw(primitive, count, pass_setup)


def test_the_list_is_built_as_one_point_draw_over_thirteen_attributes(sprites, fields):
    store = fields.store(sprites)
    offsets = [0, 8, 16, 24, 28, 36, 44, 60, 76, 92, 96, 100, 104]
    components = [2, 2, 2, 1, 2, 2, 4, 4, 4, 1, 1, 1, 1]
    assert fields.attributes(sprites) == [(True, location, n, GL.GL_FLOAT, False, offset, 108)
                                          for location, (n, offset) in enumerate(zip(components, offsets))]
    assert fields.pass_setup(sprites) == (True, True, True)
    assert not fields.vertex_array(sprites).has_index_buffer
    assert fields.raster(sprites) == dict(blend=True, source_rgb=GL.GL_SRC_ALPHA, source_alpha=GL.GL_SRC_ALPHA,
                                          destination_rgb=GL.GL_ONE_MINUS_SRC_ALPHA,
                                          destination_alpha=GL.GL_ONE_MINUS_SRC_ALPHA, culling=False,
                                          depth_mask=False, depth_clamp=False)
    assert fields.sampler(sprites) == (GL.GL_LINEAR_MIPMAP_LINEAR, GL.GL_LINEAR, GL.GL_CLAMP, GL.GL_CLAMP, 1.0)
    program = fields.program(sprites)
    assert (program.vertex_path, program.fragment_path, program.geometry_path) == (
        "billboard_list\\signed_depth_field_vs.glsl", "billboard_list\\signed_depth_field_fs.glsl",
        "billboard_list\\signed_depth_field_gs.glsl")
    assert store.get_stride_size() == 108
    with pytest.raises(TypeError):
        pickle.dumps(sprites)
    assert BillboardList.add_sprite.__doc__.startswith(
        "BillboardList.add_sprite(self, Sprite sprite, orbit_camera, Vector3 position, Vector2 pixel_offset,")
    assert BillboardList.draw.__doc__.startswith("BillboardList.draw(self, context, orbit_camera, texture)")


def test_a_draw_sorts_uploads_draws_and_empties_the_frame(sprites, fields, context, texture, drawing):
    recording = RecordingContext(context)
    store = fields.store(sprites)
    sprites.add_sprite_vertex(numbered(1, depth=0.5))
    sprites.add_sprite_vertex(numbered(2, depth=2.0))
    sprites.draw(recording, screen_camera(8, 8), texture)
    sampler_id = recording.log[0][2]
    assert recording.log == [("sampler", 0, sampler_id), ("texture", 0, texture.gl_id),
                             ("draw", GL.GL_POINTS, 2, sampler_id), ("sampler", 0, None)]
    assert [r[DEPTH_INDEX] for r in uploaded(store)] == [2.0, 0.5]
    assert fields.count(store) == 0
    # The texture stays bound, the sampler is detached, no vertex array is left bound.
    assert (integer(GL.GL_TEXTURE_BINDING_2D), integer(GL.GL_SAMPLER_BINDING),
            integer(GL.GL_VERTEX_ARRAY_BINDING)) == (texture.gl_id, 0, 0)
    uniforms = fields.program(sprites).uniforms
    assert (uniforms["u_logz_fcoef"].value, uniforms["u_logz_near"].value) == (2.0, -1.0)
    recording.log.clear()
    sprites.draw(recording, screen_camera(8, 8), texture)
    assert recording.log[2][:3] == ("draw", GL.GL_POINTS, 0)
    assert buffer_bytes(GL.GL_ARRAY_BUFFER, store.gl_id) == b""


def test_a_failed_draw_keeps_the_frame_for_the_next_one(sprites, fields, context, texture, drawing):
    store = fields.store(sprites)
    sprites.add_sprite_vertex(numbered(1, depth=1.0))
    with pytest.raises(AttributeError):
        sprites.draw(context, SimpleNamespace(near=1.0), texture)
    assert fields.count(store) == 1 and len(uploaded(store)) == 1
    sprites.add_sprite_vertex(numbered(2, depth=3.0))
    recording = RecordingContext(context)
    camera = SimpleNamespace(logz_fcoef=0.125, near=0.5)
    sprites.draw(recording, camera, texture)
    assert recording.log[2][:3] == ("draw", GL.GL_POINTS, 2)
    assert [r[0] for r in uploaded(store)] == [200.0, 100.0]
    uniforms = fields.program(sprites).uniforms
    assert (uniforms["u_logz_fcoef"].value, uniforms["u_logz_near"].value) == (0.125, 0.5)
    # A texture of the wrong kind fails at the texture unit, after the sampler was attached.
    sprites.add_sprite_vertex(numbered(3))
    with pytest.raises(TypeError):
        sprites.draw(context, camera, "not a texture")
    assert integer(GL.GL_SAMPLER_BINDING) != 0 and fields.count(store) == 1
    context.texture_units.set_texture_sampler(0, None)
    sprites.draw(context, camera, texture)


def test_the_list_samples_a_texture_array_through_the_same_program(sprites, fields, context, drawing):
    array = TextureArray2D(4, 4, 2, TextureParameters2D.NEAREST_CLAMP)
    recording = RecordingContext(context)
    sprites.draw(recording, screen_camera(8, 8), array)
    assert recording.log[1] == ("texture", 0, array.gl_id)
    GL.glActiveTexture(GL.GL_TEXTURE0)
    assert integer(GL.GL_TEXTURE_BINDING_2D_ARRAY) == array.gl_id


# Placement on an 800 x 600 viewport with an identity view-projection: world x, y are device x, y.
@pytest.mark.parametrize("arguments, pos_min, pos_max, offset", [
    (dict(), (-0.04, -0.0266667), (0.04, 0.0266667), (0.5, -0.25)),
    (dict(pixel_offset=(100, 30)), (-0.04, -0.0266667), (0.04, 0.0266667), (0.75, -0.15)),
    (dict(scale=2.0), (-0.08, -0.0533333), (0.08, 0.0533333), (0.5, -0.25)),
    (dict(bounds=(10, 10, 30, 30)), (0.0, 0.0), (0.05, 0.0666667), (0.5, -0.25)),
    (dict(bounds=(-16, -8, 16, 8), scale=0.5), (-0.04, -0.0266667), (0.0, 0.0), (0.5, -0.25)),
])
@pytest.mark.parametrize("camera_kind", ["camera", "any object"])
def test_a_sprite_keeps_its_pixel_size_around_its_projected_anchor(fields, camera_kind, arguments, pos_min,
                                                                   pos_max, offset):
    sprites = BillboardList()
    camera = screen_camera(800, 600)
    if camera_kind == "any object":
        camera = SimpleNamespace(view_projection=Matrix4(), viewport=SimpleNamespace(width=800, height=600))
    place(sprites, camera, **arguments)
    (v,) = fields.store(sprites).vertices
    assert (v["_pos_min"]["x"], v["_pos_min"]["y"]) == pytest.approx(pos_min, abs=1e-6)
    assert (v["_pos_max"]["x"], v["_pos_max"]["y"]) == pytest.approx(pos_max, abs=1e-6)
    assert (v["_offset"]["x"], v["_offset"]["y"]) == pytest.approx(offset, abs=1e-6)
    assert floats_of(v)[6:] == [single(0.25), 0.25, 0.5, 0.75, 1.0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1,
                                1.0, arguments.get("scale", 1.0), 3.0, 42.0]


def test_the_anchor_is_projected_and_its_clip_w_is_the_depth(fields):
    sprites = BillboardList()
    # x' = 2x + 1, y' = y, w = z + 4: the anchor (1, 3, 6) lands at (3 / 10, 3 / 10) with depth 10.
    camera = SimpleNamespace(view_projection=Matrix4.from_rows([[2, 0, 0, 1], [0, 1, 0, 0], [0, 0, 1, 0],
                                                                [0, 0, 1, 4]]),
                             viewport=Rectanglef(0, 0, 100, 50))
    place(sprites, camera, position=(1, 3, 6), pixel_offset=(5, -5))
    (v,) = fields.store(sprites).vertices
    assert (v["_offset"]["x"], v["_offset"]["y"], v["_depth"]) == pytest.approx((0.4, 0.1, 10.0))


@pytest.mark.parametrize("camera, error, message", [
    (SimpleNamespace(view_projection=Matrix4.from_rows([[1, 0, 0, 0]] * 3 + [[0, 0, 0, 0]]),
                     viewport=Rectanglef(0, 0, 8, 8)), ZeroDivisionError, "float division by zero"),
    (SimpleNamespace(view_projection=Matrix4(), viewport=Rectanglef(0, 0, 0, 8)), ZeroDivisionError,
     "float division by zero"),
    (SimpleNamespace(view_projection=Matrix4(), viewport=Rectanglef(0, 0, 8, 0)), ZeroDivisionError,
     "float division by zero"),
    (SimpleNamespace(view_projection="identity", viewport=Rectanglef(0, 0, 8, 8)), TypeError,
     "Cannot convert str to quallo.matrix4.Matrix4"),
    (SimpleNamespace(view_projection=None, viewport=Rectanglef(0, 0, 8, 8)), TypeError,
     "Cannot convert NoneType to quallo.matrix4.Matrix4"),
    (SimpleNamespace(viewport=Rectanglef(0, 0, 8, 8)), AttributeError, "view_projection"),
    (SimpleNamespace(view_projection=Matrix4()), AttributeError, "viewport"),
    (SimpleNamespace(view_projection=Matrix4(), viewport=SimpleNamespace(width="wide", height=8)), TypeError,
     None),
])
def test_placement_that_cannot_be_computed_adds_nothing(fields, camera, error, message):
    sprites = BillboardList()
    with pytest.raises(error, match=message):
        place(sprites, camera)
    assert fields.store(sprites).vertices == []


@pytest.mark.parametrize("name, value", [("sprite", None), ("sprite", Vector2f()), ("position", None),
                                         ("position", Vector2(1, 2)), ("pixel_offset", None), ("color", None),
                                         ("scale", "big"), ("id", None)])
def test_add_sprite_refuses_wrong_arguments(fields, name, value):
    sprites = BillboardList()
    arguments = dict(sprite=sprite(0, 0, 1, 1), orbit_camera=screen_camera(8, 8), position=Vector3(),
                     pixel_offset=Vector2(), rotation=0.0, color=WHITE, outline=WHITE, glow=WHITE, scale=1.0,
                     layer=0.0, id=1.0)
    arguments[name] = value
    with pytest.raises(TypeError):
        sprites.add_sprite(**arguments)
    assert fields.store(sprites).vertices == []
