"""The star sphere: the star map holds the catalogue's stars where the sphere's texture coordinates put
them, the sphere shows them where the camera points, draws behind everything without depth writes, and
leaves texture unit 0 and the vertex array as the drawables' convention says."""
import math
import pickle

import numpy as np
import pytest
from OpenGL import GL
from PIL import Image

from quallo.transform import Transform
from quallo.vector3 import Vector3
from tests.gl_drawing import IdPainter
from tests.gl_queries import integer, texture_image
from tests.scene.renderable.sky_scene import PrimitiveCounter, Scene
from velk import resource
from velk.scene.geometry.crowned_orb_mesh import CrownedOrbMesh
from velk.scene.renderable.stars import Stars

# Bright stars as the Bright Star Catalogue gives them: right ascension (hours), declination (degrees).
BRIGHT_STARS = {
    "Polaris": (2.5302, 89.2642),
    "Mintaka": (5.5334, -0.2992),
    "Alnilam": (5.6036, -1.2019),
    "Alnitak": (5.6793, -1.9428),
    "Sirius": (6.7525, -16.7161),
    "Vega": (18.6156, 38.7836),
}
MAP_WIDTH, MAP_HEIGHT = 8192, 4096


@pytest.fixture(scope="module")
def stars():
    return Stars()


@pytest.fixture(scope="module")
def star_map():
    """The star map as a (height, width) array of brightness, row 0 at the top of the file."""
    with Image.open(resource.get_texture_path("stars\\starmap_8k.jpg")) as image:
        return np.asarray(image.convert("L"), dtype=np.float32)


def direction_of(ra_hours, dec_degrees):
    ra, dec = math.radians(ra_hours * 15.0), math.radians(dec_degrees)
    return (math.cos(dec) * math.cos(ra), math.cos(dec) * math.sin(ra), math.sin(dec))


def stars_draw(stars, pick_id=3.0, transform=None):
    return lambda context, stage: stars.draw(context, stage, transform or Transform(), pick_id)


@pytest.mark.parametrize("name", sorted(BRIGHT_STARS))
def test_a_bright_star_lies_at_the_texel_its_coordinates_give(star_map, name):
    ra, dec = BRIGHT_STARS[name]
    # The sphere's vertex at longitude ra and latitude dec carries u = ra / 360 deg, v = 1/2 - dec / 180
    # deg, and v = 0 is the first row uploaded: the bottom row of the file.
    u, v = ra / 24.0, 0.5 - dec / 180.0
    column, row = int(u * MAP_WIDTH), MAP_HEIGHT - 1 - int(v * MAP_HEIGHT)
    assert star_map[row - 1:row + 2, column - 1:column + 2].max() > 120
    # The spot peaks on the star's row and, away from the poles where a spot is drawn wide to stay
    # round on the sphere, on its column; a few texels off it the map is dark again.
    profile = star_map[row - 6:row + 7, column]
    assert abs(int(profile.argmax()) - 6) <= 1 and profile[0] < 40 and profile[-1] < 40
    if abs(dec) < 60.0:
        profile = star_map[row, column - 6:column + 7]
        assert abs(int(profile.argmax()) - 6) <= 1 and profile[0] < 40 and profile[-1] < 40


def test_the_map_is_mostly_night_sky(star_map):
    assert star_map.shape == (MAP_HEIGHT, MAP_WIDTH)
    assert star_map.mean() < 3.0 and (star_map > 100).sum() > 2000


@pytest.mark.parametrize("name", ["Alnilam", "Alnitak", "Mintaka", "Sirius", "Vega"])
def test_the_sphere_shows_a_star_where_the_camera_points_at_it(stars, name):
    # From the sphere's centre, a 1.5 degree view centred on the star, about two pixels a texel; the
    # belt's stars lie 1.4 degrees apart, so each is alone in its view.
    scene = Scene(64, 64, Vector3(0.0, 0.0, 0.0), direction_of(*BRIGHT_STARS[name]), fov=1.5, near=1.0, far=1.0e4)
    scene.render(stars_draw(stars, pick_id=6.0))
    brightness = scene.colors()[..., :3].astype(float).mean(axis=2)
    peak = np.unravel_index(brightness.argmax(), brightness.shape)
    assert abs(peak[0] - 31.5) <= 2.5 and abs(peak[1] - 31.5) <= 2.5, peak
    assert brightness.max() > 100 and np.median(brightness) < 20
    assert (scene.ids() == 6.0).all()


def test_a_farther_object_drawn_after_the_sphere_keeps_its_pixels_and_pick_id(stars):
    scene = Scene(32, 32, Vector3(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), fov=60.0, near=1.0, far=1.0e6)
    painter = IdPainter()

    def object_beyond_the_sphere(context, stage):
        # Depth 0.5 in the window lies beyond the sphere (at 100 km the logarithmic depth is about 0.33):
        # were the sphere's depth written, this square would fail the depth test.
        GL.glEnable(GL.GL_DEPTH_TEST)
        painter.fill_rectangle(8, 8, 24, 24, (1.0, 0.5, 0.25, 1.0), 42.0, (32, 32))
        GL.glDisable(GL.GL_DEPTH_TEST)

    try:
        scene.render(stars_draw(stars, pick_id=3.0), object_beyond_the_sphere)
    finally:
        painter.release()
    colors, ids = scene.colors(), scene.ids()
    assert (colors[8:24, 8:24] == (255, 128, 64, 255)).all() and (ids[8:24, 8:24] == 42.0).all()
    assert (ids[:8] == 3.0).all() and (colors[:8, :, 3] == 255).all()
    depth = texture_image(scene.target.depth_texture.gl_id, 32, 32, format=GL.GL_DEPTH_COMPONENT,
                          component_type=GL.GL_FLOAT, dtype=np.float32, channels=1)
    assert (depth == 1.0).all()


@pytest.mark.parametrize("eye, covered", [
    ((0.0, 0.0, 0.0), "all"),           # from within, the inward faces
    ((-400.0, 0.0, 0.0), "disc"),       # from outside, the sphere's far faces too: culling is off
])
def test_the_sphere_is_drawn_from_within_and_from_outside(stars, eye, covered):
    scene = Scene(32, 32, Vector3(*eye), (1.0, 0.0, 0.0), fov=40.0, near=1.0, far=1.0e4)
    scene.render(stars_draw(stars))
    drawn = scene.colors()[..., 3] == 255
    if covered == "all":
        assert drawn.all()
    else:
        # 100 km at 400 km: a disc of radius asin(1/4) = 14.5 degrees, 11.8 pixels, in a 40 degree view.
        rows, columns = np.mgrid[0:32, 0:32]
        radius = np.hypot(rows + 0.5 - 16, columns + 0.5 - 16)
        assert drawn[radius < 11.0].all() and not drawn[radius > 13.0].any()


def test_a_draw_binds_the_map_and_leaves_no_sampler_or_vertex_array(sky_internals, stars):
    fields = sky_internals.stars_fields(stars)
    program = fields["program"]
    scene = Scene(16, 16, Vector3(0.0, 0.0, 0.0), (0.0, 1.0, 0.0))
    with PrimitiveCounter() as counter:
        scene.render(stars_draw(stars, pick_id=2.0 ** 24 + 1), stars_draw(stars, pick_id=2.0 ** 24 + 1))
    assert counter.count == 2 * (len(fields["mesh"].indexbuffer) // 3)
    assert integer(GL.GL_ACTIVE_TEXTURE) == GL.GL_TEXTURE0
    assert integer(GL.GL_TEXTURE_BINDING_2D) == fields["texture"].gl_id
    assert integer(GL.GL_SAMPLER_BINDING) == 0 and integer(GL.GL_VERTEX_ARRAY_BINDING) == 0
    # Opaque, both faces, no depth writes.
    assert not GL.glIsEnabled(GL.GL_BLEND) and not GL.glIsEnabled(GL.GL_CULL_FACE)
    assert not GL.glIsEnabled(GL.GL_DEPTH_CLAMP) and not GL.glGetBooleanv(GL.GL_DEPTH_WRITEMASK)
    location = GL.glGetUniformLocation(program.gl_id, "u_texture_sampler")
    sampler_unit, pick_id = np.zeros(1, np.int32), np.zeros(1, np.float32)
    GL.glGetUniformiv(program.gl_id, location, sampler_unit)
    GL.glGetUniformfv(program.gl_id, GL.glGetUniformLocation(program.gl_id, "u_id"), pick_id)
    assert sampler_unit[0] == 0 and pick_id[0] == 2.0 ** 24
    assert (scene.ids() == 2.0 ** 24).all()


def test_the_sphere_map_and_sampler_are_built_as_the_star_map_needs(sky_internals, stars):
    fields = sky_internals.stars_fields(stars)
    texture, sampler, mesh = fields["texture"], fields["sampler"], fields["mesh"]
    assert (texture.width, texture.height) == (MAP_WIDTH, MAP_HEIGHT)

    def parameter(name):
        value = np.zeros(1, np.float32)
        GL.glGetSamplerParameterfv(sampler.gl_id, name, value)
        return value[0]

    assert [parameter(name) for name in (GL.GL_TEXTURE_MIN_FILTER, GL.GL_TEXTURE_MAG_FILTER, GL.GL_TEXTURE_WRAP_S,
                                          GL.GL_TEXTURE_WRAP_T)] == [0x2703, 0x2601, 0x2901, 0x2900]
    assert parameter(0x84FE) == 8.0     # GL_TEXTURE_MAX_ANISOTROPY
    assert len(mesh.indexbuffer) == len(CrownedOrbMesh(0.0, 100.0, 4).indexbuffer)
    positions = np.asarray(mesh.mesh_store.raw, np.float32).reshape(-1, 11)
    np.testing.assert_allclose(np.linalg.norm(positions[:, 0:3].astype(np.float64) + positions[:, 3:6], axis=1),
                               100.0, rtol=1e-7)


def test_a_program_without_the_sampler_uniform_fails_the_draw_with_the_sampler_attached(sky_internals, tmp_path):
    folder = tmp_path / "shaders" / "stars"
    folder.mkdir(parents=True)
    (folder / "stars_vs.glsl").write_text(
        '#version 330 compatibility\n#include "velk.opengl.stage_setup.stage_setup_uniform_block"\n'
        "layout(location = 0) in vec3 a_high;\nuniform mat4 u_world_hi;\nuniform mat4 u_world_lo;\n"
        "void main() { gl_Position = stage_setup.proj * (u_world_hi + u_world_lo) * vec4(a_high, 1.0); }\n")
    (folder / "stars_fs.glsl").write_text(
        "#version 330 compatibility\nuniform float u_id;\nout vec4 color;\nvoid main() { color = vec4(u_id); }\n")
    # A small map of the same name keeps this second star sphere quick to build.
    (tmp_path / "textures" / "stars").mkdir(parents=True)
    Image.new("RGB", (16, 8)).save(tmp_path / "textures" / "stars" / "starmap_8k.jpg")
    resource.add_search_path(str(tmp_path))
    stars = Stars()
    fields = sky_internals.stars_fields(stars)
    scene = Scene(16, 16, Vector3(0.0, 0.0, 0.0), (0.0, 1.0, 0.0))
    with PrimitiveCounter() as counter, pytest.raises(KeyError, match="u_texture_sampler"):
        scene.render(stars_draw(stars))
    assert counter.count == 0
    assert integer(GL.GL_SAMPLER_BINDING) == fields["sampler"].gl_id
    assert integer(GL.GL_TEXTURE_BINDING_2D) == fields["texture"].gl_id
    scene.context.texture_units.set_texture_sampler(0, None)


@pytest.mark.parametrize("call", [
    lambda stars: stars.draw(None, None, None, 1.0),
    lambda stars: stars.draw(None, None, Vector3(), 1.0),
    lambda stars: stars.draw(None, None, Transform(), None),
    lambda stars: pickle.dumps(stars),
])
def test_wrong_arguments_and_pickling_raise_type_error(stars, call):
    with pytest.raises(TypeError):
        call(stars)


def test_draw_documents_its_signature():
    assert Stars.draw.__doc__.startswith("Stars.draw(self, context, stage_setup, Transform transform, float id)")
