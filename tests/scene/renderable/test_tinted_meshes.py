"""The four tinted mesh renderables drawn on the real driver: the draws they ask for, the uniforms,
block and raster state GL holds afterwards, and the pictures and pick ids they leave."""
import math
import pickle

import numpy as np
import pytest
from OpenGL import GL

from quallo.quaternion import Quaternion
from quallo.transform import Transform
from quallo.vector3 import Vector3
from quallo.vector4f import Vector4f
from tests.double_split import split_double
from tests.gl_queries import bound_buffer, integer, texture_image
from tests.scene.renderable.scene import (EARTH_ECCENTRICITY, EARTH_RADIUS, HEIGHT, WIDTH, RecordingContext,
                                          colour_at, current_uniform, fields, save_picture, stage_setup)
from velk.opengl.context import Context
from velk.scene.geometry.sweep_volume_mesh import SweepVolumeMesh
from velk.scene.renderable.crowned_orb import CrownedOrb
from velk.scene.renderable.graticule import Graticule
from velk.scene.renderable.icosahedron import Icosahedron
from velk.scene.renderable.sweep_volume import SweepVolume

SWEEP = (-0.6, 0.6, 0.1, 0.9, 100.0, 2500.0, 8, 4)

# Builder, position of the pass setup and of the mesh among the fields, and the raster table:
# (face culling, destination alpha factor, depth writes, depth clamp).
MEMBERS = {
    "sweep_volume": (lambda color: SweepVolume(*SWEEP, True, color), 3, 2, (False, GL.GL_ZERO, False, True)),
    "icosahedron": (lambda color: Icosahedron(2, color), 3, 2, (True, GL.GL_ZERO, False, True)),
    "crowned_orb": (lambda color: CrownedOrb(EARTH_ECCENTRICITY, EARTH_RADIUS, 3, color), 3, 2,
                    (True, GL.GL_ONE, True, False)),
    "graticule": (lambda color: Graticule(EARTH_ECCENTRICITY, EARTH_RADIUS, color), 2, 3,
                  (True, GL.GL_ONE, True, True)),
}
# Where a member stands in the pictures: on the Earth's surface at the north pole, y (the sweep
# volume's up) turned to z, and how far the camera stays from it.
SURFACE = Transform(Vector3(0.0, 0.0, 6356.752), Quaternion.from_axis_angle(Vector3(1.0, 0.0, 0.0), math.pi / 2))
PLACEMENT = {
    "sweep_volume": (SURFACE, Vector3(0.0, 0.0, 6356.752 + 1200.0), 9000.0),
    "icosahedron": (Transform(Vector3(100.0, -200.0, 300.0), None, Vector3(500.0, 500.0, 500.0)),
                    Vector3(100.0, -200.0, 300.0), 2500.0),
    "crowned_orb": (Transform(), Vector3(0.0, 0.0, 0.0), 25000.0),
    "graticule": (Transform(), Vector3(0.0, 0.0, 0.0), 25000.0),
}


@pytest.fixture(scope="module")
def renderables():
    return {name: build(Vector4f(0.2, 0.6, 0.9, 0.8)) for name, (build, *_) in MEMBERS.items()}


def gl_flag(capability, index=None):
    return bool(GL.glIsEnabled(capability) if index is None else GL.glIsEnabledi(capability, index))


@pytest.mark.parametrize("name", list(MEMBERS))
def test_a_draw_fills_then_outlines_with_the_uniforms_block_and_raster_state_of_its_member(name, renderables):
    renderable = renderables[name]
    _, setup_field, mesh_field, (culling, destination_alpha, depth_mask, depth_clamp) = MEMBERS[name]
    pass_setup, mesh = fields(renderable)[setup_field], fields(renderable)[mesh_field]
    stage = stage_setup()
    transform = Transform(Vector3(1000.123456789, -2000.5, 3000.25),
                          Quaternion.from_axis_angle(Vector3(1.0, 2.0, 3.0), 0.7), Vector3(2.0, 2.0, 2.0))
    context = RecordingContext()
    context.begin_scene(stage)
    renderable.draw(context, stage, transform, 2 ** 24 + 1)
    count = len(mesh.indexbuffer)
    assert context.calls == [(GL.GL_TRIANGLES, count, pass_setup), (GL.GL_LINES, count, pass_setup)]
    if name == "graticule":
        assert count == 388800

    hi, lo = split_double(transform.world_matrix.to_list())
    assert (current_uniform("u_world_hi", 16) == hi).all() and (current_uniform("u_world_lo", 16) == lo).all()
    assert (current_uniform("u_color", 4) == np.float32([0.2, 0.6, 0.9, 0.8])).all()
    assert current_uniform("u_id", 1)[0] == 2.0 ** 24
    program = int(GL.glGetIntegerv(GL.GL_CURRENT_PROGRAM))
    point = GL.GLint()
    GL.glGetActiveUniformBlockiv(program, GL.glGetUniformBlockIndex(program, "StageSetupBlock"),
                                 GL.GL_UNIFORM_BLOCK_BINDING, point)
    assert int(GL.glGetIntegeri_v(GL.GL_UNIFORM_BUFFER_BINDING, point.value)) == \
        bound_buffer(stage.param_store, GL.GL_UNIFORM_BUFFER_BINDING)

    assert gl_flag(GL.GL_BLEND, 0) and not gl_flag(GL.GL_BLEND, 1)
    assert (integer(GL.GL_BLEND_SRC_RGB), integer(GL.GL_BLEND_DST_RGB), integer(GL.GL_BLEND_SRC_ALPHA),
            integer(GL.GL_BLEND_DST_ALPHA)) == (GL.GL_SRC_ALPHA, GL.GL_ONE_MINUS_SRC_ALPHA, GL.GL_ONE,
                                                destination_alpha)
    assert gl_flag(GL.GL_CULL_FACE) == culling and integer(GL.GL_FRONT_FACE) == GL.GL_CW
    assert bool(integer(GL.GL_DEPTH_WRITEMASK)) == depth_mask and gl_flag(GL.GL_DEPTH_CLAMP) == depth_clamp
    assert gl_flag(GL.GL_DEPTH_TEST) and integer(GL.GL_DEPTH_FUNC) == GL.GL_LEQUAL
    assert integer(GL.GL_VERTEX_ARRAY_BINDING) == 0
    context.end_scene()
    context.reset_state()


@pytest.mark.parametrize("name", list(MEMBERS))
def test_each_member_draws_a_lit_surface_with_its_id(name, renderables, tmp_path):
    transform, target, distance = PLACEMENT[name]
    stage = stage_setup(distance, 0.4, 0.5, target)
    context = Context()
    context.begin_scene(stage)
    renderables[name].draw(context, stage, transform, 6.5)
    context.end_scene()
    save_picture(stage, "/tmp/renderable_%s.png" % name)
    centre = WIDTH // 2, HEIGHT // 2
    assert stage.frame_buffer.get_pixel_id(*centre) == 6.5
    assert stage.frame_buffer.get_pixel_id(1, 1) == 0.0
    assert colour_at(stage, *centre)[2] > 40 and tuple(colour_at(stage, 1, 1)[:3]) == (0, 0, 0)
    context.reset_state()


def test_a_translucent_sweep_volume_over_an_opaque_orb_blends_its_colour_and_reports_its_id():
    orb = CrownedOrb(EARTH_ECCENTRICITY, EARTH_RADIUS, 3, Vector4f(0.0, 0.0, 1.0, 1.0))
    volume = SweepVolume(-0.6, 0.6, 0.1, 0.9, 100.0, 2500.0, 8, 4, True, Vector4f(1.0, 0.0, 0.0, 0.5))
    transform, target, _ = PLACEMENT["sweep_volume"]
    # Looking straight down on the pole: the orb fills the view behind the volume.
    stage = stage_setup(6000.0, 0.0, math.pi / 2, target)
    context = Context()
    context.begin_scene(stage)
    orb.draw(context, stage, Transform(), 7.0)
    volume.draw(context, stage, transform, 3.0)
    context.end_scene()
    save_picture(stage, "/tmp/renderable_volume_over_orb.png")
    red, green, blue, _ = (int(c) for c in colour_at(stage, WIDTH // 2, HEIGHT // 2 - 14))
    assert stage.frame_buffer.get_pixel_id(WIDTH // 2, HEIGHT // 2 - 14) == 3.0
    assert red > 60 and blue > 30 and green < 40
    assert stage.frame_buffer.get_pixel_id(WIDTH // 2, HEIGHT // 2 + 14) == 7.0
    context.reset_state()


def test_the_id_reaches_the_shader_as_a_32_bit_float_and_the_colour_as_it_is_at_the_draw():
    color = Vector4f(1.0, 0.0, 0.0, 1.0)
    icosahedron = Icosahedron(0, color)
    assert icosahedron.color is color
    with pytest.raises(AttributeError):
        icosahedron.color = Vector4f()
    stage, context = stage_setup(), Context()
    context.begin_scene(stage)
    icosahedron.draw(context, stage, Transform(), 0.1)
    assert current_uniform("u_id", 1)[0] == np.float32(0.1)
    color.y = 0.5
    icosahedron.draw(context=context, stage_setup=stage, transform=Transform(), id=-3)
    assert (current_uniform("u_color", 4) == [1.0, 0.5, 0.0, 1.0]).all() and current_uniform("u_id", 1)[0] == -3.0
    context.end_scene()
    context.reset_state()


@pytest.mark.parametrize("is_rounded, rounded", [(0, False), ("", False), (None, False), ([], False),
                                                  ("yes", True), (2, True)])
def test_a_sweep_volume_is_rounded_by_the_truth_of_its_flag(is_rounded, rounded):
    volume = SweepVolume(*SWEEP, is_rounded, Vector4f())
    assert list(fields(volume)[2].indexbuffer.indices) == list(SweepVolumeMesh(*SWEEP, rounded).indexbuffer.indices)


def test_arguments_are_checked_and_draw_errors_stop_before_anything_is_drawn():
    with pytest.raises(TypeError):
        Icosahedron(1, None)
    with pytest.raises(TypeError):
        Graticule(0.0, "far", Vector4f())
    with pytest.raises(OverflowError):
        Icosahedron(2 ** 31, Vector4f())
    icosahedron = Icosahedron(0, Vector4f())
    context = RecordingContext()
    with pytest.raises(TypeError):
        icosahedron.draw(context, stage_setup(), None, 1.0)
    with pytest.raises(TypeError):
        icosahedron.draw(context, stage_setup(), Transform(), "one")
    with pytest.raises(AttributeError):
        icosahedron.draw(context, object(), Transform(), 1.0)
    assert context.calls == []
    with pytest.raises(TypeError):
        pickle.dumps(icosahedron)


def test_a_program_without_u_color_fails_each_draw_after_the_block_and_in_its_members_order(tmp_path):
    from velk.resource import add_search_path
    plain = ("#version 330 compatibility\nuniform float u_id;\nlayout(location = 0) out vec4 out_color;\n"
             "layout(location = 1) out float out_id;\nvoid main() { out_color = vec4(1.0); out_id = u_id; }\n")
    # A root of the host's, searched before the bundled shaders.
    for folder, name in (("cone", "cone_fs.glsl"), ("crowned_orb", "crowned_orb_fs.glsl")):
        (tmp_path / "shaders" / folder).mkdir(parents=True)
        (tmp_path / "shaders" / folder / name).write_text(plain)
    add_search_path(str(tmp_path))
    stage = stage_setup()
    transform = Transform(Vector3(1.5, 0.0, 0.0))
    for renderable, world_set in ((Icosahedron(0, Vector4f()), True),
                                  (CrownedOrb(0.0, 1.0, 1, Vector4f()), False)):
        program = fields(renderable)[0]
        context = RecordingContext()
        with pytest.raises(KeyError, match="u_color"):
            renderable.draw(context, stage, transform, 1.0)
        assert context.calls == []
        assert program.uniform_blocks["StageSetupBlock"].param_store is stage.param_store
        # The crowned orb sets its colour before the world matrix; the others after it.
        assert (program.uniforms["u_world_hi"].value.to_list()[12] == 1.5) == world_set


def test_every_renderable_links_a_program_of_its_own():
    first, second = Icosahedron(0, Vector4f()), Graticule(0.0, 1.0, Vector4f())
    assert fields(first)[0] is not fields(second)[0]
    assert fields(first)[0].vertex_path == fields(second)[0].vertex_path == "cone\\cone_vs.glsl"


def test_documentation_of_the_sweep_volume_and_of_draw():
    assert SweepVolume.__doc__ == (" Geometry for a cone defined by azimuth, elevation, and range limits.\n"
                                   "        Cone can be capped or rounded.\n    ")
    for renderable_class in (SweepVolume, Icosahedron, CrownedOrb, Graticule):
        assert renderable_class.draw.__doc__.startswith(
            "%s.draw(self, context, stage_setup, Transform transform, float id)" % renderable_class.__name__)


def test_a_mesh_built_without_indices_still_gets_both_draws():
    from tests.unraisable import unraisable_reports
    with unraisable_reports() as reports:
        # No subdivisions: each face of the mesh fails to build (and says so), leaving no index.
        volume = SweepVolume(0.0, 1.0, 0.0, 0.5, 1.0, 2.0, 0, 0, True, Vector4f(1.0, 1.0, 1.0, 1.0))
    assert reports and all(report.error_type is ZeroDivisionError for report in reports)
    stage, context = stage_setup(), RecordingContext()
    context.begin_scene(stage)
    volume.draw(context, stage, Transform(), 1.0)
    context.end_scene()
    assert [(primitive, count) for primitive, count, _ in context.calls] == [(GL.GL_TRIANGLES, 0), (GL.GL_LINES, 0)]
    assert stage.frame_buffer.get_pixel_id(WIDTH // 2, HEIGHT // 2) == 0.0
    context.reset_state()


def line_runs(ids, line_id):
    """(start, end) of every run of `line_id` along a row of pick ids."""
    runs, start = [], None
    for x, value in enumerate(list(ids) + [None]):
        if value == line_id and start is None:
            start = x
        elif value != line_id and start is not None:
            runs.append((start, x))
            start = None
    return runs


def test_a_graticule_shows_its_lines_cleanly_over_an_orb_of_the_same_size():
    # Both lie on the same ellipsoid, the orb in finer facets than the grid's chords: without the
    # lines' pull towards the eye the orb would hide them but where their vertices touch it.
    orb = CrownedOrb(EARTH_ECCENTRICITY, EARTH_RADIUS, 7, Vector4f(0.0, 0.0, 1.0, 1.0))
    graticule = Graticule(EARTH_ECCENTRICITY, EARTH_RADIUS, Vector4f(1.0, 0.0, 0.0, 0.0))
    # Close over the surface, so that a few of the grid's meridians cross the picture.
    stage = stage_setup(6900.0, 0.3, 0.2)
    context = Context()
    context.begin_scene(stage)
    orb.draw(context, stage, Transform(), 7.0)
    graticule.draw(context, stage, Transform(), 3.0)
    context.end_scene()
    save_picture(stage, "/tmp/renderable_graticule_over_orb.png")
    row = HEIGHT // 2
    ids = [stage.frame_buffer.get_pixel_id(x, row) for x in range(WIDTH)]
    assert set(ids) == {3.0, 7.0}
    runs = line_runs(ids, 3.0)
    # The meridians cross the row at a steady pitch, each a run of a pixel or two in the line's colour.
    assert len(runs) >= 4
    assert all(end - start <= 2 for start, end in runs)
    pitches = np.diff([(start + end) / 2 for start, end in runs])
    assert pitches.min() >= 0.8 * np.median(pitches)
    for start, _ in runs:
        red, green, blue, _ = (int(c) for c in colour_at(stage, start, row))
        assert red > 60 and blue > 60
    context.reset_state()


def orb_horizon_view(height, look_up):
    """A stage setup with the eye `height` km over the Earth at 30 degrees north, looking north and
    `look_up` radians above the level, its near plane at 10 m."""
    latitude, e2 = math.radians(30.0), EARTH_ECCENTRICITY ** 2
    n = EARTH_RADIUS / math.sqrt(1.0 - e2 * math.sin(latitude) ** 2)
    eye = Vector3((n + height) * math.cos(latitude), 0.0, (n * (1.0 - e2) + height) * math.sin(latitude))
    north = Vector3(-math.sin(latitude), 0.0, math.cos(latitude))
    up = Vector3(math.cos(latitude), 0.0, math.sin(latitude))
    look = north.multiply(math.cos(look_up)).add(up.multiply(math.sin(look_up))).normalize()
    stage = stage_setup(1.0, math.atan2(-look.y, -look.x), math.asin(-look.z), eye.add(look))
    stage.camera.near_plane = 0.01
    stage.camera.update()
    stage.apply()
    return stage


@pytest.mark.parametrize("height, look_up", [(0.05, 0.0), (2.0, 0.0), (25.0, 0.05), (25.0, -0.3), (300.0, 0.0)])
def test_the_ground_under_an_eye_close_over_an_orb_reaches_from_the_horizon_to_the_bottom_edge(height, look_up):
    # The orb's facets around the eye are hundreds of kilometres wide and reach behind it: clipped at
    # the near plane, the part in front must fill everything below the horizon.
    orb = CrownedOrb(EARTH_ECCENTRICITY, EARTH_RADIUS, 5, Vector4f(0.1, 0.5, 0.2, 1.0))
    stage = orb_horizon_view(height, look_up)
    context = Context()
    context.begin_scene(stage)
    orb.draw(context, stage, Transform(), 9.0)
    context.end_scene()
    save_picture(stage, "/tmp/renderable_orb_horizon_%g_%g.png" % (height, look_up))
    ground = np.array([[stage.frame_buffer.get_pixel_id(x, y) == 9.0 for x in range(WIDTH)]
                       for y in range(HEIGHT)])
    # Every column: nothing above its horizon, the orb from there down to the bottom edge.
    horizons = ground.argmax(axis=0)
    assert ground[-1].all()
    assert all(ground[row:, x].all() and not ground[:row, x].any() for x, row in enumerate(horizons))
    # The horizon lies below the level (the picture's middle row when looking level), not at the
    # bottom edge.
    level = HEIGHT / 2 + math.tan(look_up) / math.tan(stage.camera.fov_y / 2) * HEIGHT / 2
    assert level - 1 <= horizons.min() < HEIGHT - 4
    context.reset_state()


def test_an_orb_writes_the_logarithmic_depth_of_its_distance_from_the_eye():
    # Straight down on the pole from a range of heights: the centre of the picture sees the surface
    # `height` in front of the eye, at window depth log2(1 + height) / log2(1 + far).
    orb = CrownedOrb(EARTH_ECCENTRICITY, EARTH_RADIUS, 6, Vector4f(0.1, 0.5, 0.2, 1.0))
    polar = EARTH_RADIUS * math.sqrt(1.0 - EARTH_ECCENTRICITY ** 2)
    for height in (0.05, 2.0, 30.0, 900.0, 30000.0):
        stage = stage_setup(polar + height, 0.0, math.pi / 2)
        stage.camera.near_plane = 0.01
        stage.camera.update()
        stage.apply()
        context = Context()
        context.begin_scene(stage)
        orb.draw(context, stage, Transform(), 9.0)
        context.end_scene()
        depth = texture_image(stage.frame_buffer.depth_texture.gl_id, WIDTH, HEIGHT, format=GL.GL_DEPTH_COMPONENT,
                              component_type=GL.GL_FLOAT, dtype=np.float32, channels=1)
        expected = math.log2(1.0 + height) / math.log2(1.0 + stage.camera.far_plane)
        assert depth[HEIGHT // 2, WIDTH // 2, 0] == pytest.approx(expected, rel=2e-3), height
        context.reset_state()
