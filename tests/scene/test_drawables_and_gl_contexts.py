"""Every drawable of the scene, held to what it may draw on: one made in another GL context is refused
by name and leaves nothing pending, and draws as before once its own context is current again; one
drawn where there is no framebuffer (a context without a window, outside any pass) raises instead of
leaving GL an error."""
import gc
import os
import subprocess
import sys

import numpy as np
import pytest
from OpenGL import GL

from quallo.rectanglef import Rectanglef
from quallo.transform import Transform
from quallo.vector2 import Vector2
from quallo.vector2f import Vector2f
from quallo.vector3 import Vector3
from quallo.vector4f import Vector4f
from tests.gl_drawing import RenderTarget
from tests.cython_snippet import ROOT
from tests.gl_queries import integer
from tests.unraisable import unraisable_reports
from velk.host import HeadlessContext, OrbitCamera
from velk.opengl.buffers.offscreen_target import OffscreenTarget
from velk.opengl.buffers.texture import Texture2D
from velk.opengl.context import Context
from velk.opengl.framebuffer_binding import forget_framebuffer_binding
from velk.opengl.gl_errors import GlError
from velk.opengl.stage_setup import StageSetup
from velk.scene.display.cover_card import CoverCard
from velk.scene.display.overlay_card import OverlayCard
from velk.scene.lines.ring_trace_store import CyclicLine
from velk.scene.lines.timed_trace_set import TimedTraceSet
from velk.scene.renderable.air_shell import AirShell
from velk.scene.renderable.crowned_orb import CrownedOrb
from velk.scene.renderable.graticule import Graticule
from velk.scene.renderable.icosahedron import Icosahedron
from velk.scene.renderable.stars import Stars
from velk.scene.renderable.sweep_volume import SweepVolume
from velk.scene.sprites.billboard_list import BillboardList
from velk.scene.sprites.sprite_atlas import Sprite
from velk.scene.ui.pane_arranger import PaneArranger

SIZE = 32
COLOR = Vector4f(1.0, 0.5, 0.25, 1.0)
EARTH = (0.0818191908426, 6378.137)


def camera():
    orbit = OrbitCamera(Rectanglef(0, 0, SIZE, SIZE))
    orbit.distance = 30000.0
    orbit.update()
    return orbit


def stage_setup():
    stage = StageSetup()
    stage.camera = camera()
    stage.frame_buffer = OffscreenTarget(SIZE, SIZE)
    stage.resize(Rectanglef(0, 0, SIZE, SIZE))
    return stage


class Frame:
    """What a draw takes besides the drawable, made in the current context."""

    def __init__(self):
        self.context, self.stage, self.camera, self.texture = Context(), stage_setup(), camera(), Texture2D(4, 4)


def timed_traces():
    traces = TimedTraceSet()
    traces.add_line(Vector3(0, 0, 0), Vector3(1000, 0, 0), COLOR, COLOR, 0.0)
    return traces


def billboards():
    sprites = BillboardList()
    sprite = Sprite(Vector2f(0, 0), Vector2f(1, 1), Vector2f(-4, -4), Vector2f(4, 4))
    sprites.add_sprite(sprite, camera(), Vector3(0, 0, 0), Vector2(0, 0), 0.0, COLOR, COLOR, COLOR, 1.0, 0.0, 1.0)
    return sprites


def renderable(drawable, frame):
    drawable.draw(frame.context, frame.stage, Transform(), 1.0)


def card(drawable, frame):
    drawable.draw(frame.texture, frame.context, frame.camera)


def line(drawable, frame):
    drawable.draw(frame.context, frame.stage, Transform())


def traces(drawable, frame):
    drawable.draw(frame.context, frame.stage)


def sprites(drawable, frame):
    drawable.draw(frame.context, frame.camera, frame.texture)


# (name, how it is made, with something to draw; how a host draws it; what a draw in another context
# finds first to belong to that one)
DRAWABLES = [
    ("CrownedOrb", lambda: CrownedOrb(*EARTH, 2, COLOR), renderable, "Program"),
    ("Icosahedron", lambda: Icosahedron(1, COLOR), renderable, "Program"),
    ("Graticule", lambda: Graticule(*EARTH, COLOR), renderable, "Program"),
    ("SweepVolume", lambda: SweepVolume(-0.5, 0.5, 0.1, 0.6, 10.0, 100.0, 16, 8, True, COLOR), renderable, "Program"),
    ("AirShell", AirShell, renderable, "ParamStore"),
    ("Stars", Stars, renderable, "TextureSampler"),
    ("CoverCard", CoverCard, card, "Program"),
    ("OverlayCard", lambda: OverlayCard(0.0, 0.0, 0.5, 0.5), card, "Program"),
    ("CyclicLine", lambda: CyclicLine(8), line, "Program"),
    ("TimedTraceSet", timed_traces, traces, "DynamicAnimatedLineMeshStore"),
    ("BillboardList", billboards, sprites, "DynamicSpriteMeshStore"),
]
NAMES = [name for name, *_ in DRAWABLES]


# Each drawable's module and how it is made, as a fresh interpreter runs it: its shaders include texts
# that other modules register when imported, so its own import must bring them.
MADE_ALONE = [
    ("velk.scene.renderable.crowned_orb", "CrownedOrb(0.0818, 6378.137, 2, Vector4f(1, 1, 1, 1))"),
    ("velk.scene.renderable.icosahedron", "Icosahedron(1, Vector4f(1, 1, 1, 1))"),
    ("velk.scene.renderable.graticule", "Graticule(0.0818, 6378.137, Vector4f(1, 1, 1, 1))"),
    ("velk.scene.renderable.sweep_volume",
     "SweepVolume(-0.5, 0.5, 0.1, 0.6, 10.0, 100.0, 16, 8, True, Vector4f(1, 1, 1, 1))"),
    ("velk.scene.renderable.air_shell", "AirShell()"),
    ("velk.scene.renderable.stars", "Stars()"),
    ("velk.scene.display.cover_card", "CoverCard()"),
    ("velk.scene.display.overlay_card", "OverlayCard(0.0, 0.0, 0.5, 0.5)"),
    ("velk.scene.lines.ring_trace_store", "CyclicLine(8)"),
    ("velk.scene.lines.timed_trace_set", "TimedTraceSet()"),
    ("velk.scene.sprites.billboard_list", "BillboardList()"),
    ("velk.scene.ui.pane_arranger", "PaneArranger()"),
]


@pytest.mark.parametrize("module, made", MADE_ALONE, ids=[made.split("(")[0] for _, made in MADE_ALONE])
def test_a_drawable_is_made_in_a_fresh_interpreter_that_imported_nothing_else_of_velk(module, made):
    code = ("from velk.host import HeadlessContext\ngl = HeadlessContext()\n"
            "from quallo.vector4f import Vector4f\nfrom %s import %s\n%s\n"
            "from OpenGL import GL\nassert GL.glGetError() == GL.GL_NO_ERROR\nprint('made')\n"
            % (module, made.split("(")[0], made))
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, cwd=ROOT,
                            env=dict(os.environ, PYTHONPATH=ROOT, PYOPENGL_PLATFORM="egl"), timeout=120)
    assert (result.returncode, result.stdout) == (0, "made\n"), result.stderr


@pytest.fixture(scope="module")
def frame(gl_context):
    gl_context.make_current()
    return Frame()


@pytest.mark.parametrize("fate", ["alive", "destroyed"])
@pytest.mark.parametrize("name, make, draw, refused", DRAWABLES, ids=NAMES)
def test_a_drawable_of_another_context_is_refused_by_name(made_elsewhere, frame, fate, name, make, draw, refused):
    drawable = made_elsewhere(make, fate)
    frame.context.begin_scene(frame.stage)
    try:
        with pytest.raises(RuntimeError, match="^%s belongs to another GL context than the current one" % refused):
            draw(drawable, frame)
        assert GL.glGetError() == GL.GL_NO_ERROR
    finally:
        frame.context.end_scene()
    # Dropped here, it deletes nothing of this context's.
    del drawable
    gc.collect()
    assert GL.glGetError() == GL.GL_NO_ERROR


@pytest.mark.parametrize("fate", ["alive", "destroyed"])
def test_a_pane_arranger_of_another_context_reports_the_refusal_and_ends_its_frame(made_elsewhere, frame, fate):
    arranger = made_elsewhere(PaneArranger, fate)
    # The session's context has no window: its pass goes to a framebuffer of the test's.
    window = RenderTarget(SIZE, SIZE)
    arranger.default_target.set_framebuffer_id(window.framebuffer)
    with unraisable_reports() as reports:
        arranger.draw(frame.context, None)
    # The frame failed inside its interface pass, which stays open for the arranger's next draw; the
    # session's later tests need GL's attribute stack as it was.
    assert integer(GL.GL_ATTRIB_STACK_DEPTH) == 1
    arranger.default_target.end()
    assert integer(GL.GL_ATTRIB_STACK_DEPTH) == 0
    window.release()
    [report] = reports
    assert report.error_type is RuntimeError
    assert report.message.startswith("DynamicSpriteMeshStore belongs to another GL context than the current one")
    assert GL.glGetError() == GL.GL_NO_ERROR
    frame.context.reset_state()


@pytest.mark.parametrize("name, make, draw, refused", DRAWABLES, ids=NAMES)
def test_a_drawable_drawn_where_there_is_no_framebuffer_raises_and_leaves_no_gl_error(frame, name, make, draw,
                                                                                     refused):
    drawable = make()
    # The session's context has no window: outside any pass, framebuffer 0 is all there is.
    GL.glBindFramebuffer(GL.GL_FRAMEBUFFER, 0)
    forget_framebuffer_binding()
    with pytest.raises(GlError, match=r"^Context.draw: the bound framebuffer is not complete \(status 0x8219\): "
                                      r"the context has no default framebuffer"):
        draw(drawable, frame)
    assert GL.glGetError() == GL.GL_NO_ERROR
    frame.context.reset_state()


NEAR_ID, FAR_ID = 3.0, 7.0


class Overlap:
    """Two spheres on the camera's axis, the near one drawn first: with the depth test on, as their
    raster configuration has it, the near one is what the middle of the target shows."""

    def __init__(self):
        self.stage = stage_setup()
        self.near, self.far = CrownedOrb(0.0, 2000.0, 2, Vector4f(1, 0, 0, 1)), CrownedOrb(0.0, 3000.0, 2, COLOR)

    def draw(self, context):
        """The colours (rows from the bottom) and the pick id in the middle after one frame."""
        context.begin_scene(self.stage)
        try:
            self.near.draw(context, self.stage, Transform(Vector3(5000, 0, 0)), NEAR_ID)
            self.far.draw(context, self.stage, Transform(), FAR_ID)
        finally:
            context.end_scene()
        target = self.stage.frame_buffer
        colors = np.frombuffer(target.color_texture.read_pixels(), np.uint8).reshape(SIZE, SIZE, 4)
        return colors, target.get_pixel_id(SIZE // 2, SIZE // 2)


def test_one_draw_context_serves_two_gl_contexts_in_turn_and_refuses_what_belongs_to_the_other(gl_context):
    home, away = HeadlessContext(), HeadlessContext()
    try:
        home.make_current()
        context = Context()
        at_home = Overlap()
        colors, middle = at_home.draw(context)
        # Red, shaded a little.
        assert middle == NEAR_ID and colors[SIZE // 2, SIZE // 2, 0] > 200 and colors[SIZE // 2, SIZE // 2, 1] == 0
        # Another context: the draw context's record of the state it set is of no use there, and the
        # depth test must be switched on again for the far one to stay hidden.
        away.make_current()
        elsewhere = Overlap()
        context.begin_scene(elsewhere.stage)
        with pytest.raises(RuntimeError, match="^Program belongs to another GL context than the current one"):
            at_home.near.draw(context, elsewhere.stage, Transform(), NEAR_ID)
        context.end_scene()
        away_colors, away_middle = elsewhere.draw(context)
        assert away_middle == NEAR_ID and (away_colors == colors).all()
        assert GL.glGetError() == GL.GL_NO_ERROR
        # Back home, the same frame again.
        home.make_current()
        home_colors, home_middle = at_home.draw(context)
        assert home_middle == NEAR_ID and (home_colors == colors).all()
        assert GL.glGetError() == GL.GL_NO_ERROR
        del at_home
        gc.collect()
    finally:
        gl_context.make_current()
