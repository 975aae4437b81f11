"""The air shell: its parameter block against the driver's layout and the bytes in the GL buffer, its
draw's GL effects (program, blocks, uniforms, raster state, unit 0, vertex array) and the sky it
paints from space and from within, read back as pixels and pick ids."""
import math
import pickle
import struct

import numpy as np
import pytest
from OpenGL import GL

from quallo.quaternion import Quaternion
from quallo.transform import Transform
from quallo.vector3 import Vector3
from quallo.vector3f import Vector3f
from quallo.vector4 import Vector4
from tests.double_split import split_double
from tests.gl_drawing import compile_program
from tests.gl_queries import bound_buffer, buffer_bytes, integer, uniform_block_layout
from tests.scene.renderable.sky_scene import (EARTH_ECCENTRICITY, EARTH_RADIUS, SHELL_RADIUS, FloatTarget,
                                              PrimitiveCounter, Scene)
from velk import resource
from velk.opengl.glsl.glsl_reference_include import GlslReferenceInclude
from velk.opengl.texture_unit import TextureSampler
from velk.scene.renderable import air_shell as air_shell_module
from velk.scene.renderable.air_shell import AirShell, AirShellParamStore

BLOCK_KEY = "velk.scene.renderable.air_shell.air_shell_uniform_block"
BLOCK_SIZE = 80
# (offset, struct format) of every member, as the block's table lays it out.
MEMBERS = {
    "sun_dir": (0, "3f"), "inv_wavelength": (16, "3f"), "cam_height_sqr": (28, "f"), "outer_radius": (32, "f"),
    "outer_radius_sqr": (36, "f"), "inner_radius": (40, "f"), "kr_esun": (44, "f"), "km_esun": (48, "f"),
    "kr_4pi": (52, "f"), "km_4pi": (56, "f"), "scale": (60, "f"), "scale_depth": (64, "f"),
    "scale_over_scale_depth": (68, "f"), "g": (72, "f"), "g_sqr": (76, "f"),
}


def expected_constants():
    """Member -> float32 values of the constant members, each the float nearest to the double computed
    from the model's inputs (the wavelengths first rounded to floats)."""
    outer = EARTH_RADIUS * 1.025
    scale = 1.0 / (outer - EARTH_RADIUS)
    wavelengths = np.array([0.65, 0.57, 0.475], np.float32).astype(np.float64)
    f32 = lambda *values: np.array(values, np.float64).astype(np.float32)  # noqa: E731
    return {
        "inv_wavelength": (1.0 / wavelengths ** 4.0).astype(np.float32),
        "outer_radius": f32(outer), "outer_radius_sqr": f32(outer * outer), "inner_radius": f32(EARTH_RADIUS),
        "kr_esun": f32(0.0025 * 20.0), "km_esun": f32(0.001 * 20.0), "kr_4pi": f32(0.0025 * 4.0 * math.pi),
        "km_4pi": f32(0.001 * 4.0 * math.pi), "scale": f32(scale), "scale_depth": f32(0.25),
        "scale_over_scale_depth": f32(scale / 0.25), "g": f32(-0.99), "g_sqr": f32(-0.99 * -0.99),
    }


def block_image(sun_dir=(0.0, 0.0, 0.0), cam_height_sqr=0.0):
    """The 80 bytes the block must hold, padding zero."""
    image = bytearray(BLOCK_SIZE)
    members = dict(expected_constants(), sun_dir=np.array(sun_dir, np.float32),
                   cam_height_sqr=np.array([cam_height_sqr], np.float32))
    for name, values in members.items():
        offset, fmt = MEMBERS[name]
        struct.pack_into(fmt, image, offset, *np.atleast_1d(values).tolist())
    return bytes(image)


def uploaded(sky_internals, store):
    buffer = bound_buffer(sky_internals.buffer_of(store), GL.GL_UNIFORM_BUFFER_BINDING)
    return buffer_bytes(GL.GL_UNIFORM_BUFFER, buffer)


def member(data, name):
    offset, fmt = MEMBERS[name]
    return struct.unpack_from(fmt, data, offset)


@pytest.fixture(scope="module")
def shell():
    return AirShell()


def shell_draw(shell, transform=None, pick_id=5.0):
    return lambda context, stage: shell.draw(context, stage, transform or Transform(), pick_id)


# --- The parameter block ---------------------------------------------------------------------------

def test_the_block_text_is_registered_under_the_module_key():
    text = air_shell_module.air_shell_uniform_block
    lines = text.split("\n")
    assert len(lines) == 18 and not text.endswith("\n")
    assert lines[:3] == ["layout(std140) uniform AirShellBlock", "{", "    vec3 sun_dir;"]
    assert lines[3:17] == ["    %s %s;" % ("vec3" if name == "inv_wavelength" else "float", name)
                           for name in list(MEMBERS)[1:]]
    assert lines[17] == "} air_shell;"
    assert GlslReferenceInclude.get_include_text(BLOCK_KEY) == text


def test_the_driver_lays_out_the_block_as_the_host_record(sky_internals):
    vertex = "#version 330\n" + GlslReferenceInclude.get_include_text(BLOCK_KEY) + """
void main() {
    gl_Position = vec4(air_shell.sun_dir + air_shell.inv_wavelength, air_shell.cam_height_sqr + air_shell.outer_radius
        + air_shell.outer_radius_sqr + air_shell.inner_radius + air_shell.kr_esun + air_shell.km_esun
        + air_shell.kr_4pi + air_shell.km_4pi + air_shell.scale + air_shell.scale_depth
        + air_shell.scale_over_scale_depth + air_shell.g + air_shell.g_sqr);
}
"""
    program = compile_program(vertex, "#version 330\nout vec4 color;\nvoid main() { color = vec4(1.0); }\n")
    try:
        data_size, offsets = uniform_block_layout(program, "AirShellBlock")
    finally:
        GL.glDeleteProgram(program)
    host_size, host_offsets = sky_internals.block_layout()
    assert offsets == host_offsets == {name: offset for name, (offset, fmt) in MEMBERS.items()}
    assert host_size == BLOCK_SIZE <= data_size


def test_a_new_store_holds_the_constants_and_uploads_nothing(sky_internals):
    store = AirShellParamStore("ignored", key="ignored")
    image = sky_internals.block_bytes(store)
    assert image == block_image()
    assert image[0:16] == bytes(16) and image[28:32] == bytes(4)
    assert uploaded(sky_internals, store) == b""
    # The figures as the model states them, to eight significant digits.
    stated = {"inv_wavelength": (5.6020455, 9.4732847, 19.643803), "outer_radius": (6537.5903,),
              "inner_radius": (6378.1372,), "kr_esun": (0.050000001,), "km_esun": (0.02,),
              "kr_4pi": (0.031415928,), "km_4pi": (0.012566371,), "scale": (0.0062714238,),
              "scale_depth": (0.25,), "scale_over_scale_depth": (0.025085695,), "g": (-0.99000001,),
              "g_sqr": (0.98009998,)}
    for name, values in stated.items():
        np.testing.assert_allclose(member(image, name), values, rtol=1e-7, err_msg=name)
    # The red weight comes from the float 0.64999998, two float steps above the float nearest 1 / 0.65^4.
    nearest = np.float32(1.0 / 0.65 ** 4)
    up = np.float32(np.inf)
    assert member(image, "inv_wavelength")[0] == np.nextafter(np.nextafter(nearest, up), up)


@pytest.mark.parametrize("sun, eye, cam_height_sqr", [
    ((0.0, 0.0, 2.0), (3.0, 4.0, 0.0), 25.0),      # the sun direction goes in as given, not normalised
    ((0.6, -0.8, 0.0), (0.0, 0.0, 0.0), 0.0),      # an eye at the centre
    ((1.0, 0.0, 0.0), (6537.5903, 0.0, 0.0), float(np.float32(6537.5903) * np.float32(6537.5903))),
])
def test_update_uploads_the_whole_block(sky_internals, sun, eye, cam_height_sqr):
    store = AirShellParamStore()
    assert store.update(Vector3f(*sun), camera_eye_position=Vector3f(*eye)) is None
    expected = block_image(sun, cam_height_sqr)
    assert sky_internals.block_bytes(store) == expected
    assert uploaded(sky_internals, store) == expected


def test_two_updates_differ_only_in_the_sun_and_the_eye_height(sky_internals):
    store = AirShellParamStore()
    store.update(Vector3f(0.0, 0.0, 2.0), Vector3f(3.0, 4.0, 0.0))
    first = uploaded(sky_internals, store)
    store.update(sun_dir=Vector3f(-1.0, 0.5, 0.25), camera_eye_position=Vector3f(7000.0, -1.0, 2.0))
    second = uploaded(sky_internals, store)
    changed = {i for i in range(BLOCK_SIZE) if first[i] != second[i]}
    assert changed and changed <= set(range(0, 12)) | set(range(28, 32))
    assert second[12:16] == bytes(4)


# --- Argument handling -----------------------------------------------------------------------------

@pytest.mark.parametrize("call, message", [
    (lambda store, shell: store.update(None, Vector3f()), "sun_dir"),
    (lambda store, shell: store.update(Vector3f(), None), "camera_eye_position"),
    (lambda store, shell: store.update(Vector3f(), Vector3(1, 2, 3)), "camera_eye_position"),
    (lambda store, shell: setattr(shell, "sun_direction", Vector3(0, 0, 1)), "Cannot convert"),
    (lambda store, shell: shell.draw(None, None, None, 1.0), "transform"),
    (lambda store, shell: shell.draw(None, None, Transform(), "1"), ""),
])
def test_wrong_types_raise_type_error(shell, call, message):
    with pytest.raises(TypeError, match=message):
        call(AirShellParamStore(), shell)


@pytest.mark.parametrize("make", [AirShellParamStore, AirShell])
def test_instances_cannot_be_pickled(make):
    with pytest.raises(TypeError):
        pickle.dumps(make())


def test_methods_document_their_signatures():
    assert AirShell.draw.__doc__.startswith("AirShell.draw(self, context, stage_setup, Transform transform, float id)")
    assert AirShellParamStore.update.__doc__.startswith(
        "AirShellParamStore.update(self, Vector3f sun_dir, Vector3f camera_eye_position)")


# --- Drawing ---------------------------------------------------------------------------------------

def exact_eye_scene(eye):
    """A 32 x 32 scene whose camera eye is exactly `eye` (the orbit camera's own update rounds it)."""
    scene = Scene(32, 32, Vector3(*eye), (0.0, 1.0, 0.0))
    scene.place_eye(Vector3(*eye))
    return scene


@pytest.mark.parametrize("eye, program", [
    ((SHELL_RADIUS, 0.0, 0.0), "inner_program"),                          # on the shell: within
    ((np.nextafter(SHELL_RADIUS, np.inf), 0.0, 0.0), "outer_program"),    # any farther: from space
    ((0.0, 0.0, 0.0), "inner_program"),                                   # at the centre
    ((0.0, -30000.0, 1000.0), "outer_program"),
    ((0.0, 0.0, EARTH_RADIUS + 1.0), "inner_program"),
])
def test_the_eye_distance_chooses_the_program_and_both_draw_the_whole_shell(sky_internals, shell, eye, program):
    fields = sky_internals.shell_fields(shell)
    scene = exact_eye_scene(eye)
    with PrimitiveCounter() as counter:
        scene.render(shell_draw(shell))
    assert integer(GL.GL_CURRENT_PROGRAM) == fields[program].gl_id
    assert counter.count == len(fields["mesh"].indexbuffer) // 3
    eye32 = np.array(eye, np.float32)
    height = member(uploaded(sky_internals, fields["param_store"]), "cam_height_sqr")[0]
    assert height == np.float32(eye32[0] * eye32[0] + eye32[1] * eye32[1] + eye32[2] * eye32[2])
    if eye == (0.0, 0.0, 0.0):
        assert height == 0.0


def test_the_mesh_is_the_shells_ellipsoid_at_depth_six(sky_internals, shell):
    from velk.scene.geometry.crowned_orb_mesh import CrownedOrbMesh
    mesh = sky_internals.shell_fields(shell)["mesh"]
    reference = CrownedOrbMesh(EARTH_ECCENTRICITY, SHELL_RADIUS, 6)
    assert len(mesh.indexbuffer) == len(reference.indexbuffer) > 0
    positions = np.asarray(mesh.mesh_store.raw, np.float32).reshape(-1, 11)
    radii = np.linalg.norm(positions[:, 0:3].astype(np.float64) + positions[:, 3:6], axis=1)
    assert radii.max() == pytest.approx(SHELL_RADIUS, abs=1e-6)
    assert radii.min() == pytest.approx(SHELL_RADIUS * math.sqrt(1 - EARTH_ECCENTRICITY ** 2), abs=1e-6)


def test_a_draw_binds_both_blocks_sets_its_uniforms_and_leaves_unit_0_and_the_vertex_array_clear(
        sky_internals, shell):
    fields = sky_internals.shell_fields(shell)
    scene = Scene(32, 32, Vector3(0.0, -30000.0, 0.0), (0.0, 1.0, 0.0))
    transform = Transform(Vector3(1000.123456789, -2.5, 3e-4), Quaternion.from_axis_angle(Vector3(0, 0, 1), 0.25))
    shell.sun_direction = Vector3f(0.0, 0.0, 5.0)
    scene.context.texture_units.set_texture_sampler(0, TextureSampler(0x2703, 0x2601, 0x2901, 0x2900, 8.0))
    scene.render(shell_draw(shell, transform, 2.0 ** 24 + 1))

    program = fields["outer_program"]
    assert integer(GL.GL_SAMPLER_BINDING) == 0 and integer(GL.GL_ACTIVE_TEXTURE) == GL.GL_TEXTURE0
    assert integer(GL.GL_VERTEX_ARRAY_BINDING) == 0
    for name, store in [("StageSetupBlock", scene.stage.param_store), ("AirShellBlock",
                                                                       sky_internals.buffer_of(fields["param_store"]))]:
        binding = program.uniform_blocks[name].binding
        assert int(GL.glGetIntegeri_v(GL.GL_UNIFORM_BUFFER_BINDING, binding)) == \
            bound_buffer(store, GL.GL_UNIFORM_BUFFER_BINDING), name

    def uniform(name, count):
        values = (GL.GLfloat * count)()
        GL.glGetUniformfv(program.gl_id, GL.glGetUniformLocation(program.gl_id, name), values)
        return np.array(values, np.float32)

    assert uniform("u_id", 1)[0] == 2.0 ** 24
    hi, lo = split_double(transform.world_matrix.to_list())
    np.testing.assert_array_equal(uniform("u_world_hi", 16), hi)
    np.testing.assert_array_equal(uniform("u_world_lo", 16), lo)
    # The stored direction is the normalised one; the property keeps what was assigned.
    assert member(uploaded(sky_internals, fields["param_store"]), "sun_dir") == (0.0, 0.0, 1.0)
    assert (shell.sun_direction.x, shell.sun_direction.y, shell.sun_direction.z) == (0.0, 0.0, 5.0)
    # Translucent over the scene, culled to the shell's far side, without depth writes or clamping.
    assert GL.glIsEnabled(GL.GL_BLEND) and GL.glIsEnabled(GL.GL_CULL_FACE)
    assert not GL.glIsEnabled(GL.GL_DEPTH_CLAMP) and not GL.glGetBooleanv(GL.GL_DEPTH_WRITEMASK)
    assert integer(GL.GL_FRONT_FACE) == GL.GL_CCW and integer(GL.GL_CULL_FACE_MODE) == GL.GL_BACK
    assert [integer(name) for name in (GL.GL_BLEND_SRC_RGB, GL.GL_BLEND_DST_RGB, GL.GL_BLEND_SRC_ALPHA,
                                       GL.GL_BLEND_DST_ALPHA)] == [GL.GL_SRC_ALPHA, GL.GL_ONE_MINUS_SRC_ALPHA,
                                                                   GL.GL_ONE, GL.GL_ZERO]
    shell.sun_direction = Vector3f(0.0, 0.0, 1.0)


def test_a_draw_without_a_usable_sun_or_camera_raises_before_drawing(sky_internals, shell):
    scene = Scene(16, 16, Vector3(0.0, -30000.0, 0.0), (0.0, 1.0, 0.0))

    class NoCamera:
        param_store = scene.stage.param_store

    class BadEye:
        param_store = scene.stage.param_store

        class camera:
            eye = Vector3f(1.0, 2.0, 3.0)     # to_float() of a Vector3f does not exist

    class FourComponentEye:
        param_store = scene.stage.param_store

        class camera:
            eye = Vector4(1.0, 2.0, 3.0, 1.0)     # to_float() gives a Vector4f

    # A zero sun direction has no unit vector: the math package refuses it.
    for sun, stage, error, message in [
            (None, scene.stage, TypeError, "Cannot convert NoneType to quallo.vector3f.Vector3f"),
            (Vector3f(), scene.stage, ZeroDivisionError, ""),
            (Vector3f(0, 0, 1), NoCamera(), AttributeError, "camera"),
            (Vector3f(0, 0, 1), BadEye(), AttributeError, "to_float"),
            (Vector3f(0, 0, 1), FourComponentEye(), TypeError,
             "Cannot convert quallo.vector4f.Vector4f to quallo.vector3f.Vector3f")]:
        shell.sun_direction = sun
        with PrimitiveCounter() as counter, pytest.raises(error, match=message):
            shell.draw(scene.context, stage, Transform(), 1.0)
        assert counter.count == 0
    shell.sun_direction = Vector3f(0.0, 0.0, 1.0)


def test_a_program_without_the_block_fails_the_draw_after_the_upload(sky_internals, tmp_path):
    # Shaders of the same names that declare no AirShellBlock, found before the bundled ones.
    folder = tmp_path / "shaders" / "air_shell"
    folder.mkdir(parents=True)
    vertex = ('#version 330 compatibility\n#include "velk.opengl.stage_setup.stage_setup_uniform_block"\n'
              "layout(location = 0) in vec3 a_high;\nuniform mat4 u_world_hi;\nuniform mat4 u_world_lo;\n"
              "void main() { gl_Position = stage_setup.proj * (u_world_hi + u_world_lo) * vec4(a_high, 1.0); }\n")
    fragment = ("#version 330 compatibility\nuniform float u_id;\nout vec4 color;\n"
                "void main() { color = vec4(u_id); }\n")
    for name in ("air_shell_vs", "air_shell_inner_vs"):
        (folder / (name + ".glsl")).write_text(vertex)
    for name in ("air_shell_fs", "air_shell_inner_fs"):
        (folder / (name + ".glsl")).write_text(fragment)
    resource.add_search_path(str(tmp_path))
    shell = AirShell()
    scene = Scene(16, 16, Vector3(0.0, -30000.0, 0.0), (0.0, 1.0, 0.0))
    with PrimitiveCounter() as counter, pytest.raises(KeyError, match="AirShellBlock"):
        scene.render(shell_draw(shell))
    assert counter.count == 0
    eye = np.float32(-30000.0)
    assert member(uploaded(sky_internals, sky_internals.shell_fields(shell)["param_store"]),
                  "cam_height_sqr")[0] == eye * eye
    GL.glBindVertexArray(0)


# --- The sky it paints -----------------------------------------------------------------------------

SPACE = dict(width=96, height=96, eye=Vector3(0.0, -21000.0, 0.0), direction=(0.0, 1.0, 0.0), fov=40.0)


def limb_pixel(scene, angle, height=12.0):
    """The pixel where the ray grazing the ground at `height` km, at `angle` around the disc from +x
    (towards +z), leaves the picture: the brightest part of the limb."""
    radius = EARTH_RADIUS + height
    column, row = scene.pixel_of((radius * math.cos(angle), 0.0, radius * math.sin(angle)))
    return int(row), int(column)


def test_from_space_the_limb_glows_blue_on_the_day_side_and_not_at_all_on_the_night_side(shell):
    # Sun along +x: the right half of the disc is day, the left half night.
    scene = Scene(**SPACE)
    shell.sun_direction = Vector3f(1.0, 0.0, 0.0)
    scene.render(shell_draw(shell, pick_id=9.0))
    colors, ids = scene.colors().astype(int), scene.ids()
    day, night = limb_pixel(scene, math.radians(10.0)), limb_pixel(scene, math.radians(170.0))
    r, g, b, a = colors[day]
    assert b > g > r and b > 120 and a > 0
    assert ids[day] == 9.0
    # The night limb is left as the clear pass left it: no colour and no pick id.
    assert tuple(colors[night]) == (0, 0, 0, 0) and ids[night] == 0.0
    # Far from the shell nothing is drawn at all.
    assert tuple(colors[2, 2]) == (0, 0, 0, 0) and ids[2, 2] == 0.0


def limb_close_up(shell, angle):
    """A 64 x 64 close-up, about 6 km a pixel, of the limb at `angle` around the disc from +x towards +z,
    seen from 21,000 km along -y with the sun along +x."""
    radius = EARTH_RADIUS + 30.0
    point = np.array([radius * math.cos(angle), 0.0, radius * math.sin(angle)])
    scene = Scene(64, 64, SPACE["eye"], point - [0.0, -21000.0, 0.0], fov=1.5)
    shell.sun_direction = Vector3f(1.0, 0.0, 0.0)
    scene.render(shell_draw(shell))
    colors = scene.colors().astype(float)
    return colors[colors[..., 3] > 20]


def test_at_the_terminator_the_limb_turns_orange_where_at_noon_it_is_blue(shell):
    noon, dusk = limb_close_up(shell, 0.0), limb_close_up(shell, math.radians(90.0))
    assert len(noon) and len(dusk)
    assert (noon[:, 2] > noon[:, 0]).all()
    # Near the ground the sunlight has crossed so much air that red outweighs blue.
    reddest = dusk[np.argmax(dusk[:, 0] / dusk[:, 2])]
    assert reddest[0] > 1.15 * reddest[2] and reddest[0] >= reddest[1] > reddest[2]


def test_from_within_the_sky_is_brightest_at_the_horizon_and_bluest_overhead(shell):
    # 1 km above the north pole, looking along the horizon, the sun high.
    polar_radius = EARTH_RADIUS * math.sqrt(1 - EARTH_ECCENTRICITY ** 2)
    scene = Scene(64, 64, Vector3(0.0, 0.0, polar_radius + 1.0), (1.0, 0.0, 0.0), fov=100.0)
    shell.sun_direction = Vector3f(0.3, 0.5, 1.0)
    scene.render(shell_draw(shell, pick_id=4.0))
    colors, ids = scene.colors().astype(float), scene.ids()
    horizon, high = colors[31, 32], colors[1, 32]
    assert horizon[:3].sum() > high[:3].sum() > 60
    assert high[2] / high[0] > horizon[2] / horizon[0] > 1.0
    assert (ids == 4.0).all()


@pytest.mark.parametrize("eye", [
    (SHELL_RADIUS, 0.0, 0.0),                                  # on the shell, equator
    (0.0, 0.0, SHELL_RADIUS * math.sqrt(1 - EARTH_ECCENTRICITY ** 2)),   # on the shell, pole
    (np.nextafter(SHELL_RADIUS, np.inf), 0.0, 0.0),            # just outside: the outer program
    (EARTH_RADIUS, 0.0, 0.0),                                  # on the ground
    (0.0, 0.0, 0.0),                                           # at the centre
])
@pytest.mark.parametrize("sun", [(1.0, 0.0, 0.0), (0.0, 0.0, -1.0), (0.0, 1.0, 0.0)])
def test_no_pixel_turns_nan_or_infinite_wherever_the_eye_and_the_sun_are(shell, eye, sun):
    target = FloatTarget(24, 24)
    shell.sun_direction = Vector3f(*sun)
    for direction in [(0.0, 1.0, 0.0), (1.0, 0.0, 0.0), (-1.0, 0.0, 0.3)]:
        scene = Scene(24, 24, Vector3(*eye), direction, fov=120.0, target=target)
        scene.place_eye(Vector3(*eye))
        scene.render(shell_draw(shell))
        colors = target.float_colors(24, 24)
        assert np.isfinite(colors).all(), direction
        assert (colors >= 0.0).all() and (colors[..., 3] <= 1.0).all()
    shell.sun_direction = Vector3f(0.0, 0.0, 1.0)
