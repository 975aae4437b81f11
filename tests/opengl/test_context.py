"""The draw context turns pass setups into GL state and draws: checked by pixels and GL state."""
import ctypes
import itertools
import tracemalloc

import numpy as np
import pytest
from OpenGL import GL

from quallo.rectanglef import Rectanglef
from quallo.rectanglei import Rectanglei
from quallo.vector3f import Vector3f
from quallo.vector4f import Vector4f
from tests.gl_drawing import RenderTarget
from tests.opengl.position_mesh import position_mesh
from velk.opengl.buffers.default_target import DefaultTarget
from velk.opengl.buffers.index_buffer import IntIndexBuffer
from velk.opengl.buffers.offscreen_target import OffscreenTarget
from velk.opengl.buffers.vertex_array import VertexArray, VertexAttribute, VertexDescription
from velk.opengl.buffers.vertex_types import PosMeshStore
from velk.opengl.clear_state import ClearState
from velk.opengl.context import Context
from velk.opengl.framebuffer_binding import forget_framebuffer_binding
from velk.opengl.gl_errors import GlError
from velk.opengl.glsl.program import Program
from velk.opengl.pass_setup import PassSetup
from velk.opengl.raster_config.raster_config import RasterConfig
from velk.opengl.stage_setup import StageSetup

pytestmark = pytest.mark.usefixtures("test_shaders")

WIDTH, HEIGHT = 16, 8
LEFT, RIGHT = (HEIGHT // 2, WIDTH // 4), (HEIGHT // 2, 3 * WIDTH // 4)

# Index ranges of the test mesh: each a quad of two triangles.
FULL = (0, 6)            # the whole target, counter-clockwise
LEFT_HALF = (6, 6)       # x from -1 to 0, counter-clockwise
FULL_CLOCKWISE = (12, 6)


def quad(x0, y0, x1, y1, clockwise=False):
    corners = [(x0, y0), (x1, y0), (x1, y1), (x0, y0), (x1, y1), (x0, y1)]
    return corners[::-1] if clockwise else corners


@pytest.fixture(scope="module")
def mesh():
    description, indices = position_mesh(quad(-1, -1, 1, 1) + quad(-1, -1, 0, 1) + quad(-1, -1, 1, 1, clockwise=True))
    return VertexArray(description, indices), VertexArray(description, None)


@pytest.fixture(scope="module")
def program():
    return Program("glsl_tests\\flat_vs.glsl", "glsl_tests\\flat_fs.glsl", None)


@pytest.fixture
def target():
    target = RenderTarget(WIDTH, HEIGHT)
    with target:
        yield target
    target.release()


@pytest.fixture
def context(mesh, program):
    context = Context()
    yield context
    # Leave GL as a new context has it for the tests that follow: that is the default
    # configuration except for the depth test, which a new context has off.
    initial = RasterConfig()
    initial.depth_test.enabled = False
    initial.depth_test.function = GL.GL_LESS
    context.reset_state()
    context.draw(GL.GL_TRIANGLES, 0, PassSetup(initial, program, mesh[0]))
    GL.glUseProgram(0)
    GL.glBindVertexArray(0)


class Painter:
    def __init__(self, context, program, vertex_array):
        self.context, self.program, self.vertex_array = context, program, vertex_array

    def __call__(self, color, config=None, span=FULL, depth=0.0):
        self.program.uniforms["u_color"].value = Vector4f(*color)
        self.program.uniforms["u_depth"].value = depth
        setup = PassSetup(config or RasterConfig(), self.program, self.vertex_array)
        self.context.draw_subset(GL.GL_TRIANGLES, span[0], span[1], setup)


@pytest.fixture
def paint(context, program, mesh):
    return Painter(context, program, mesh[0])


def byte(value):
    return int(round(value * 255))


def rgb(pixels, at):
    return tuple(int(c) for c in pixels[at][:3])


def test_draw_uses_program_uniforms_and_index_ranges(target, paint):
    paint((1, 0, 0, 1))
    paint((0, 1, 0, 1), span=LEFT_HALF)
    pixels = target.pixels()
    assert rgb(pixels, LEFT) == (0, 255, 0)
    assert rgb(pixels, RIGHT) == (255, 0, 0)


def test_draw_without_index_buffer_draws_vertices_from_the_first(target, context, program, mesh):
    program.uniforms["u_color"].value = Vector4f(0, 0, 1, 1)
    program.uniforms["u_depth"].value = 0.0
    context.draw(GL.GL_TRIANGLES, 6, PassSetup(RasterConfig(), program, mesh[1]))
    assert (target.pixels()[:, :, 2] == 255).all()


def test_zero_count_draws_nothing_and_bad_arguments_raise(target, context, program, mesh):
    setup = PassSetup(RasterConfig(), program, mesh[0])
    program.uniforms["u_color"].value = Vector4f(1, 1, 1, 1)
    context.draw(GL.GL_TRIANGLES, 0, setup)
    assert not target.pixels().any()
    with pytest.raises(ValueError):
        context.draw(GL.GL_TRIANGLES, -1, setup)
    with pytest.raises(ValueError):
        context.draw_subset(GL.GL_TRIANGLES, -3, 3, setup)
    with pytest.raises(TypeError):
        context.draw(GL.GL_TRIANGLES, 3, None)
    with pytest.raises(ValueError, match="vertex array"):
        context.draw(GL.GL_TRIANGLES, 3, PassSetup(RasterConfig(), program, None))
    with pytest.raises(ValueError, match="0x7fffffff is not a GL primitive that a draw can use"):
        context.draw(2**31 - 1, 3, setup)
    with pytest.raises(ValueError, match="0xe is not a GL primitive"):
        context.draw_subset(GL.GL_PATCHES, 0, 3, setup)
    assert not target.pixels().any()


def blend_add(config):
    blending = config.blending
    blending.enabled = True
    blending.source_rgb_factor = GL.GL_ONE
    blending.destination_rgb_factor = GL.GL_ONE


def blend_max(config):
    blend_add(config)
    config.blending.rgb_equation = GL.GL_MAX


def blend_constant_colour(config):
    blending = config.blending
    blending.enabled = True
    blending.source_rgb_factor = GL.GL_CONSTANT_COLOR
    blending.destination_rgb_factor = GL.GL_ZERO
    blending.color = Vector4f(0.5, 1.0, 1.0, 1.0)


def red_only(config):
    config.channel_gate.green = False
    config.channel_gate.blue = False


def clip_left_half(config):
    config.clip_rect_rule.enabled = True
    config.clip_rect_rule.rectangle = Rectanglei(0, 0, WIDTH // 2, HEIGHT)


def cull_clockwise_front(config):
    # With clockwise fronts, the counter-clockwise quad is a back face and culled.
    config.facet_culling.enabled = True
    config.facet_culling.winding_order = GL.GL_CW


def wireframe(config):
    config.rasterization_mode = GL.GL_LINE


def depth_clamped(config):
    config.depth_clamp_enabled = True


OLD, NEW = (0.25, 0.0, 0.0, 1.0), (0.5, 0.5, 0.0, 1.0)


@pytest.mark.parametrize("configure, depth, left, right", [
    (blend_add, 0.0, (0.75, 0.5, 0.0), (0.75, 0.5, 0.0)),
    (blend_max, 0.0, (0.5, 0.5, 0.0), (0.5, 0.5, 0.0)),
    (blend_constant_colour, 0.0, (0.25, 0.5, 0.0), (0.25, 0.5, 0.0)),
    (red_only, 0.0, (0.5, 0.0, 0.0), (0.5, 0.0, 0.0)),
    (clip_left_half, 0.0, NEW[:3], OLD[:3]),
    (cull_clockwise_front, 0.0, OLD[:3], OLD[:3]),
    (wireframe, 0.0, OLD[:3], OLD[:3]),
    # Beyond the far plane: clipped away unless depth is clamped.
    (lambda config: None, 1.5, OLD[:3], OLD[:3]),
    (depth_clamped, 1.5, NEW[:3], NEW[:3]),
], ids=["blend-add", "blend-max", "blend-constant-colour", "channel-gate", "clip-rectangle", "culling",
        "polygon-mode", "depth-clip", "depth-clamp"])
def test_raster_parts_take_visible_effect(target, paint, configure, depth, left, right):
    # The background leaves the depth buffer cleared, so only the part under test decides.
    background = RasterConfig()
    background.depth_test.enabled = False
    paint(OLD, background)
    config = RasterConfig()
    configure(config)
    paint(NEW, config, depth=depth)
    pixels = target.pixels()
    # One step of slack: the stored 8-bit colours are blended, not the exact fractions.
    assert np.abs(np.subtract(rgb(pixels, LEFT), [byte(c) for c in left])).max() <= 1
    assert np.abs(np.subtract(rgb(pixels, RIGHT), [byte(c) for c in right])).max() <= 1


def test_depth_test_and_mask(target, paint):
    testing = RasterConfig()
    testing.depth_test.enabled = True
    testing.depth_test.function = GL.GL_LESS
    paint(OLD, testing, depth=0.0)
    paint(NEW, testing, depth=0.5)          # farther: fails the test
    assert rgb(target.pixels(), LEFT) == (byte(0.25), 0, 0)

    unwritten = RasterConfig()
    unwritten.depth_test.enabled = True
    unwritten.depth_mask = False
    GL.glClear(GL.GL_DEPTH_BUFFER_BIT)
    paint(OLD, unwritten, depth=0.0)        # leaves the depth buffer cleared
    paint(NEW, testing, depth=0.5)
    assert rgb(target.pixels(), LEFT) == (byte(0.5), byte(0.5), 0)


def test_stencil_rules_per_face(target, paint):
    writing = RasterConfig()
    writing.stencil_test.enabled = True
    front = writing.stencil_test.front_face
    front.stencil_test_function = GL.GL_ALWAYS
    front.reference_value = 1
    front.depth_pass_stencil_pass_operation = GL.GL_REPLACE
    paint(OLD, writing, span=LEFT_HALF)

    testing = RasterConfig()
    testing.stencil_test.enabled = True
    testing.stencil_test.front_face.stencil_test_function = GL.GL_EQUAL
    testing.stencil_test.front_face.reference_value = 1
    testing.stencil_test.back_face.stencil_test_function = GL.GL_NEVER
    paint(NEW, testing)                     # front faces pass where the stencil holds 1
    paint((0, 0, 1, 1), testing, span=FULL_CLOCKWISE)   # back faces never pass
    pixels = target.pixels()
    assert rgb(pixels, LEFT) == (byte(0.5), byte(0.5), 0)
    assert rgb(pixels, RIGHT) == (0, 0, 0)
    assert GL.glGetIntegerv(GL.GL_STENCIL_BACK_FUNC) == GL.GL_NEVER
    assert GL.glGetIntegerv(GL.GL_STENCIL_FUNC) == GL.GL_EQUAL


def test_state_without_visible_effect_reaches_gl(target, paint):
    config = RasterConfig()
    config.primitive_restart.enabled = True
    config.primitive_restart.index = 0xFFFF
    config.program_point_size = 1
    config.depth_range.near = 0.25
    config.depth_range.far = 0.75
    paint(NEW, config)
    assert GL.glIsEnabled(GL.GL_PRIMITIVE_RESTART)
    assert GL.glGetIntegerv(GL.GL_PRIMITIVE_RESTART_INDEX) == 0xFFFF
    assert GL.glIsEnabled(GL.GL_PROGRAM_POINT_SIZE)
    assert list(GL.glGetDoublev(GL.GL_DEPTH_RANGE)) == [0.25, 0.75]
    paint(NEW)
    assert not GL.glIsEnabled(GL.GL_PRIMITIVE_RESTART)
    assert not GL.glIsEnabled(GL.GL_PROGRAM_POINT_SIZE)
    assert list(GL.glGetDoublev(GL.GL_DEPTH_RANGE)) == [0.0, 1.0]


def test_unchanged_state_is_not_set_again_until_reset(target, context, paint):
    config = RasterConfig()
    blend_add(config)
    paint(NEW, config)
    assert GL.glIsEnabled(GL.GL_BLEND)
    GL.glDisable(GL.GL_BLEND)               # behind the context's back
    paint(NEW, config)
    assert not GL.glIsEnabled(GL.GL_BLEND), "the context re-sent state it already set"
    context.reset_state()
    paint(NEW, config)
    assert GL.glIsEnabled(GL.GL_BLEND)


def replace_depth_test(config):
    from velk.opengl.raster_config.depth_test import DepthTest
    config.depth_test = DepthTest()
    config.depth_test.function = GL.GL_GREATER


@pytest.mark.parametrize("change, query, expected", [
    (lambda config: setattr(config.blending, "enabled", True), lambda: GL.glIsEnabled(GL.GL_BLEND), True),
    (lambda config: setattr(config.facet_culling, "face", GL.GL_FRONT),
     lambda: GL.glGetIntegerv(GL.GL_CULL_FACE_MODE), GL.GL_FRONT),
    (lambda config: setattr(config.stencil_test.back_face, "reference_value", 5),
     lambda: GL.glGetIntegerv(GL.GL_STENCIL_BACK_REF), 5),
    (lambda config: setattr(config, "depth_mask", False), lambda: GL.glGetBooleanv(GL.GL_DEPTH_WRITEMASK), False),
    (replace_depth_test, lambda: GL.glGetIntegerv(GL.GL_DEPTH_FUNC), GL.GL_GREATER),
    # The shared quallo objects change without a setter of the configuration's.
    (lambda config: setattr(config.blending.color, "y", 0.5), lambda: GL.glGetFloatv(GL.GL_BLEND_COLOR)[1], 0.5),
    (lambda config: setattr(config.clip_rect_rule.rectangle, "width", 3),
     lambda: GL.glGetIntegerv(GL.GL_SCISSOR_BOX)[2], 3),
], ids=["part-field", "culling-face", "stencil-face", "config-field", "replaced-part", "blend-colour",
        "clip-rectangle"])
def test_a_configuration_changed_between_draws_reaches_gl(target, paint, change, query, expected):
    config = RasterConfig()
    paint(NEW, config)
    paint(NEW, config)
    change(config)
    paint(NEW, config)
    assert query() == expected


def test_alternating_programs_keep_their_uniforms(target, context, mesh):
    first = Program("glsl_tests\\flat_vs.glsl", "glsl_tests\\flat_fs.glsl", None)
    second = Program("glsl_tests\\flat_vs.glsl", "glsl_tests\\flat_fs.glsl", None)
    for program, color in ((first, (1, 0, 0, 1)), (second, (0, 1, 0, 1))):
        program.uniforms["u_color"].value = Vector4f(*color)
        program.uniforms["u_depth"].value = 0.0
    context.draw(GL.GL_TRIANGLES, 6, PassSetup(RasterConfig(), first, mesh[0]))
    context.draw_subset(GL.GL_TRIANGLES, 6, 6, PassSetup(RasterConfig(), second, mesh[0]))
    pixels = target.pixels()
    assert rgb(pixels, LEFT) == (0, 255, 0) and rgb(pixels, RIGHT) == (255, 0, 0)
    context.draw_subset(GL.GL_TRIANGLES, 6, 6, PassSetup(RasterConfig(), first, mesh[0]))
    assert rgb(target.pixels(), LEFT) == (255, 0, 0)


def test_scene_pass_clears_its_target_whatever_the_last_draw_masked(context, paint):
    stage = StageSetup()
    stage.frame_buffer = OffscreenTarget(WIDTH, HEIGHT)
    stage.clear_state.color = Vector4f(0.0, 0.0, 0.0, 1.0)
    depth_writing = RasterConfig()
    depth_writing.depth_test.enabled = True
    depth_writing.depth_test.function = GL.GL_ALWAYS
    masked = RasterConfig()
    red_only(masked)
    clip_left_half(masked)
    masked.depth_mask = False
    outer = GL.glGetIntegerv(GL.GL_DRAW_FRAMEBUFFER_BINDING)

    context.begin_scene(stage)
    assert GL.glGetIntegerv(GL.GL_DRAW_FRAMEBUFFER_BINDING) != outer
    paint((1, 1, 1, 1), depth_writing, depth=-0.5)
    paint((1, 1, 1, 1), masked)             # the last state GL holds: masks and a clip rectangle
    context.end_scene()
    assert GL.glGetIntegerv(GL.GL_DRAW_FRAMEBUFFER_BINDING) == outer

    stage.clear_state.color = Vector4f(0.0, 0.5, 1.0, 1.0)
    context.begin_scene(stage)
    GL.glReadBuffer(GL.GL_COLOR_ATTACHMENT0)
    pixels = np.frombuffer(GL.glReadPixels(0, 0, WIDTH, HEIGHT, GL.GL_RGBA, GL.GL_UNSIGNED_BYTE), np.uint8)
    depth = np.frombuffer(GL.glReadPixels(0, 0, WIDTH, HEIGHT, GL.GL_DEPTH_COMPONENT, GL.GL_FLOAT), np.float32)
    context.end_scene()
    assert (pixels.reshape(-1, 4) == [0, 128, 255, 255]).all()
    assert (depth == 1.0).all()
    with pytest.raises(RuntimeError):
        context.end_scene()


@pytest.mark.parametrize("stage, error, message", [
    (None, TypeError, "Context.begin_scene needs a stage setup, not None"),
    (StageSetup(), ValueError, "the stage setup has no frame_buffer to draw into"),
])
def test_scene_pass_names_what_it_lacks(context, stage, error, message):
    with pytest.raises(error, match=message):
        context.begin_scene(stage)
    assert GL.glGetIntegerv(GL.GL_DRAW_FRAMEBUFFER_BINDING) == 0


def test_clearing_an_incomplete_framebuffer_raises_and_leaves_no_gl_error(context):
    # The headless context has no window, so framebuffer 0 is incomplete.
    GL.glBindFramebuffer(GL.GL_FRAMEBUFFER, 0)
    with pytest.raises(GlError, match=r"Context.clear: the bound framebuffer is not complete \(status 0x8219\)"):
        context.clear(ClearState())
    assert GL.glGetError() == GL.GL_NO_ERROR


@pytest.mark.parametrize("draw", [
    lambda context, setup: context.draw(GL.GL_TRIANGLES, 6, setup),
    lambda context, setup: context.draw_subset(GL.GL_TRIANGLES, 6, 6, setup),
], ids=["draw", "draw_subset"])
def test_a_draw_where_there_is_no_framebuffer_raises_and_leaves_no_gl_error(context, program, mesh, draw):
    # The headless context has no window: outside any pass, framebuffer 0 is all there is.
    GL.glBindFramebuffer(GL.GL_FRAMEBUFFER, 0)
    forget_framebuffer_binding()
    setup = PassSetup(RasterConfig(), program, mesh[0])
    with pytest.raises(GlError, match=r"^Context.draw: the bound framebuffer is not complete \(status 0x8219\): the "
                                      r"context has no default framebuffer"):
        draw(context, setup)
    assert GL.glGetError() == GL.GL_NO_ERROR
    # A draw of nothing draws nothing, there as anywhere: it only sets state, and is no error.
    context.draw(GL.GL_TRIANGLES, 0, setup)
    assert GL.glGetError() == GL.GL_NO_ERROR


def test_scene_pass_zeroes_the_id_attachment_whatever_the_clear_colour(context, paint, program):
    stage = StageSetup()
    target = stage.frame_buffer = OffscreenTarget(WIDTH, HEIGHT)
    stage.clear_state.color = Vector4f(0.75, 0.5, 0.25, 1.0)
    program.uniforms["u_id"].value = 7.5
    context.begin_scene(stage)
    paint((1, 1, 1, 1), span=LEFT_HALF)
    context.end_scene()
    assert target.get_pixel_id(WIDTH // 4, HEIGHT // 2) == 7.5
    assert target.get_pixel_id(3 * WIDTH // 4, HEIGHT // 2) == 0.0
    assert np.frombuffer(target.color_texture.read_pixels(), np.uint8).reshape(HEIGHT, WIDTH, 4)[0, -1].tolist() \
        == [191, 128, 64, 255]


def test_a_blended_draw_blends_its_colour_and_writes_its_own_id(context, paint, program):
    stage = StageSetup()
    target = stage.frame_buffer = OffscreenTarget(WIDTH, HEIGHT)
    stage.clear_state.color = Vector4f(0.0, 0.0, 0.0, 1.0)
    translucent = RasterConfig()
    translucent.blending.enabled = True
    context.begin_scene(stage)
    program.uniforms["u_id"].value = 7.0
    paint((1, 0, 0, 1))
    program.uniforms["u_id"].value = 3.0
    paint((0, 0, 1, 0.25), translucent, span=LEFT_HALF)
    # Blending switched off and on again must still leave the id attachment unblended.
    paint((0, 0, 0, 0), RasterConfig(), span=(0, 0))
    paint((0, 0, 1, 0.25), translucent, span=LEFT_HALF)
    context.end_scene()
    # Two layers of a quarter blue over red.
    assert target.get_pixel_id(WIDTH // 4, HEIGHT // 2) == 3.0
    assert target.get_pixel_id(3 * WIDTH // 4, HEIGHT // 2) == 7.0
    pixels = np.frombuffer(target.color_texture.read_pixels(), np.uint8).reshape(HEIGHT, WIDTH, 4)
    assert pixels[HEIGHT // 2, WIDTH // 4, :3].tolist() == [143, 0, 112]
    assert pixels[HEIGHT // 2, 3 * WIDTH // 4, :3].tolist() == [255, 0, 0]
    assert not GL.glIsEnabledi(GL.GL_BLEND, 1) and GL.glIsEnabledi(GL.GL_BLEND, 0)


def test_a_pass_left_open_by_failed_frames_is_closed_when_its_stage_begins_again(context, paint):
    """Frames that fail after begin_scene skip end_scene; the next frame of the same stage setup must
    neither pile saved state on GL (the attribute stack holds 16) nor show the failed frames."""
    window = RenderTarget(WIDTH, HEIGHT)
    stage = StageSetup()
    stage.frame_buffer = DefaultTarget(WIDTH, HEIGHT)
    stage.frame_buffer.set_framebuffer_id(window.framebuffer)
    stage.clear_state.color = Vector4f(0.0, 0.0, 1.0, 1.0)
    GL.glViewport(1, 2, 3, 4)
    try:
        for frame in range(100):
            context.begin_scene(stage)
            paint((1, 0, 0, 1))
            assert GL.glGetError() == GL.GL_NO_ERROR, "frame %d" % frame
        assert GL.glGetIntegerv(GL.GL_ATTRIB_STACK_DEPTH) == 1
        context.begin_scene(stage)
        paint((0, 1, 0, 1), span=LEFT_HALF)
        context.end_scene()
        assert GL.glGetIntegerv(GL.GL_ATTRIB_STACK_DEPTH) == 0
        assert list(GL.glGetIntegerv(GL.GL_VIEWPORT)) == [1, 2, 3, 4]
        pixels = window.pixels()
        assert rgb(pixels, LEFT) == (0, 255, 0) and rgb(pixels, RIGHT) == (0, 0, 255)
        with pytest.raises(RuntimeError):
            context.end_scene()
    finally:
        GL.glViewport(0, 0, WIDTH, HEIGHT)
        GL.glBindFramebuffer(GL.GL_FRAMEBUFFER, 0)
        window.release()


def test_passes_of_other_stages_nest_and_a_stale_pass_closes_with_those_inside_it(context, paint):
    outer_stage, inner_stage = StageSetup(), StageSetup()
    outer_stage.frame_buffer = OffscreenTarget(WIDTH, HEIGHT)
    inner_stage.frame_buffer = OffscreenTarget(WIDTH, HEIGHT)
    inner_stage.clear_state.color = Vector4f(1.0, 1.0, 1.0, 1.0)
    host_binding = GL.glGetIntegerv(GL.GL_DRAW_FRAMEBUFFER_BINDING)

    context.begin_scene(outer_stage)
    outer_binding = GL.glGetIntegerv(GL.GL_DRAW_FRAMEBUFFER_BINDING)
    context.begin_scene(inner_stage)
    assert GL.glGetIntegerv(GL.GL_DRAW_FRAMEBUFFER_BINDING) not in (host_binding, outer_binding)
    context.end_scene()
    assert GL.glGetIntegerv(GL.GL_DRAW_FRAMEBUFFER_BINDING) == outer_binding
    paint((1, 0, 0, 1))
    context.end_scene()
    assert GL.glGetIntegerv(GL.GL_DRAW_FRAMEBUFFER_BINDING) == host_binding

    # A frame fails inside both passes; the outer stage's next pass ends them both first.
    context.begin_scene(outer_stage)
    context.begin_scene(inner_stage)
    context.begin_scene(outer_stage)
    assert GL.glGetIntegerv(GL.GL_DRAW_FRAMEBUFFER_BINDING) == outer_binding
    paint((0, 1, 0, 1), span=LEFT_HALF)
    context.end_scene()
    assert GL.glGetIntegerv(GL.GL_DRAW_FRAMEBUFFER_BINDING) == host_binding
    with pytest.raises(RuntimeError):
        context.end_scene()
    pixels = np.frombuffer(outer_stage.frame_buffer.color_texture.read_pixels(), np.uint8).reshape(HEIGHT, WIDTH, 4)
    assert rgb(pixels, LEFT) == (0, 255, 0) and rgb(pixels, RIGHT) == (0, 0, 0)


def test_steady_draws_allocate_nothing(target, context, program, mesh):
    setup, vertex_array = PassSetup(RasterConfig(), program, mesh[0]), mesh[0]
    draw, unbind, triangles = context.draw, vertex_array.unbind, int(GL.GL_TRIANGLES)
    for _ in range(10):
        draw(triangles, 6, setup)
        unbind()
    draws = itertools.repeat(None, 10000)
    tracemalloc.start()
    try:
        before = tracemalloc.get_traced_memory()[0]
        for _ in draws:
            draw(triangles, 6, setup)
            unbind()
        after, peak = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    # Not even a passing allocation: the peak never rose above where the draws began.
    assert (after, peak) == (before, before)


def one_vertex_array():
    store = PosMeshStore()
    store.add(Vector3f(0.0, 0.0, 0.0))
    store.buffer_data()
    description = VertexDescription()
    description.add_attribute(VertexAttribute(store, 0, 3, GL.GL_FLOAT, False, 0))
    return store, VertexArray(description, None)


@pytest.mark.parametrize("arrays, first, count, message", [
    (False, 0, 19, "cannot draw 19 indices from index 0: the index buffer has 18 uploaded"),
    (False, 12, 7, "cannot draw 7 indices from index 12: the index buffer has 18 uploaded"),
    (False, 2 ** 31 - 1, 2 ** 31 - 1, "cannot draw 2147483647 indices from index 2147483647"),
    (True, 0, 19, "cannot draw 19 vertices from vertex 0: the vertex array's stores hold 18"),
    (True, 18, 1, "cannot draw 1 vertices from vertex 18"),
    (True, 1, 2 ** 31 - 1, "cannot draw 2147483647 vertices from vertex 1"),
])
def test_draws_past_what_the_vertex_array_holds_are_refused(target, context, program, mesh, arrays, first,
                                                            count, message):
    program.uniforms["u_color"].value = Vector4f(1, 1, 1, 1)
    with pytest.raises(ValueError, match=message):
        context.draw_subset(GL.GL_TRIANGLES, first, count, PassSetup(RasterConfig(), program, mesh[arrays]))
    assert not target.pixels().any()


def test_draw_counts_follow_what_was_uploaded(target, context, program):
    store, vertex_array = one_vertex_array()
    setup = PassSetup(RasterConfig(), program, vertex_array)
    program.uniforms["u_color"].value = Vector4f(1, 1, 1, 1)
    # Billions of points from one vertex would keep the rasteriser busy for minutes.
    with pytest.raises(ValueError, match="cannot draw 2147483647 vertices from vertex 0: the vertex array's "
                                         "stores hold 1"):
        context.draw(GL.GL_POINTS, 2 ** 31 - 1, setup)
    context.draw(GL.GL_POINTS, 1, setup)
    assert (target.pixels()[:, :, 0] == 255).sum() == 1
    for x, y in ((-1, -1), (1, -1), (1, 1), (-1, -1), (1, 1)):
        store.add(Vector3f(x, y, 0.0))
    with pytest.raises(ValueError, match="hold 1"):
        context.draw(GL.GL_TRIANGLES, 6, setup)        # added, not yet uploaded
    store.buffer_data()
    context.draw(GL.GL_TRIANGLES, 6, setup)
    assert (target.pixels()[:, :, 0] == 255).sum() > WIDTH * HEIGHT // 8

    indices = IntIndexBuffer()
    indexed = VertexArray(vertex_array.description, indices)
    for index in (0, 1, 2):
        indices.add(index)
    with pytest.raises(ValueError, match="cannot draw 3 indices from index 0: the index buffer has 0 uploaded"):
        context.draw(GL.GL_TRIANGLES, len(indices), PassSetup(RasterConfig(), program, indexed))
    indices.buffer_data()
    context.draw(GL.GL_TRIANGLES, len(indices), PassSetup(RasterConfig(), program, indexed))


def stencil_function(config):
    config.stencil_test.front_face.stencil_test_function = 0x1234


def stencil_operation(config):
    config.stencil_test.back_face.stencil_fail_operation = 0x1234


def negative_clip_rectangle(config):
    config.clip_rect_rule.rectangle = Rectanglei(0, 0, -4, 4)


@pytest.mark.parametrize("configure, operation, error", [
    (lambda config: setattr(config.depth_test, "function", 0x1234), "glDepthFunc", "GL_INVALID_ENUM"),
    (lambda config: setattr(config.facet_culling, "face", 0x1234), "glCullFace", "GL_INVALID_ENUM"),
    (lambda config: setattr(config.facet_culling, "winding_order", 7), "glFrontFace", "GL_INVALID_ENUM"),
    (lambda config: setattr(config, "rasterization_mode", 9), "glPolygonMode", "GL_INVALID_ENUM"),
    (lambda config: setattr(config.blending, "source_rgb_factor", 0x1234), "glBlendFuncSeparate",
     "GL_INVALID_ENUM"),
    (lambda config: setattr(config.blending, "alpha_equation", -1), "glBlendEquationSeparate",
     "GL_INVALID_ENUM"),
    (stencil_function, "glStencilFuncSeparate", "GL_INVALID_ENUM"),
    (stencil_operation, "glStencilOpSeparate", "GL_INVALID_ENUM"),
    (negative_clip_rectangle, "glScissor", "GL_INVALID_VALUE"),
])
def test_state_gl_refuses_raises_naming_the_call(target, paint, configure, operation, error):
    config = RasterConfig()
    configure(config)
    # Stored as given, refused by GL at the draw: each time, since the next draw sets every state again.
    for _ in range(2):
        with pytest.raises(GlError, match="^%s failed: %s$" % (operation, error)):
            paint(NEW, config)
        assert GL.glGetError() == GL.GL_NO_ERROR
        assert not target.pixels().any()
    paint(NEW, RasterConfig())
    assert rgb(target.pixels(), LEFT) == (byte(0.5), byte(0.5), 0)


def test_steady_draws_read_no_gl_errors(target, paint):
    paint(NEW)
    # An error flag that someone else left (straight through the GL library: PyOpenGL would raise).
    ctypes.CDLL("libGL.so.1").glEnable(0x1234)
    for _ in range(3):
        paint(NEW)
    # Not read, so not cleared: a draw that changes no state asks GL nothing, not even for errors.
    assert GL.glGetError() == GL.GL_INVALID_ENUM
    assert rgb(target.pixels(), LEFT) == (byte(0.5), byte(0.5), 0)
