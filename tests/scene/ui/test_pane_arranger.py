"""The pane arranger routes pointer events to real windows, keeps their z order and focus, and draws
their scenes and then their interface over one billboard list onto the application window."""
import pickle

import numpy as np
import pytest
from OpenGL import GL

from quallo.rectanglef import Rectanglef
from tests.unraisable import unraisable_reports
from velk.opengl.context import Context
from velk.opengl.stage_setup import StageSetup
from velk.scene.ui import pane_arranger as pane_arranger_module
from velk.scene.ui.pane_arranger import PaneArranger
from velk.scene.ui.pointer_status import PointerStatus
from velk.scene.ui.window import Window


def pointer(x, y, wheel=0.0):
    return PointerStatus(1, 0, 0, x, y, 0, 0, wheel)


class Probe(Window):
    """A window that logs every call the arranger makes, answers like a window over its rectangle,
    and can be told to fail or to answer a cursor."""

    def __init__(self, name, rectangle, log, cursor=0, pinned=False):
        super().__init__(Rectanglef(*rectangle))
        self.name, self.log, self.cursor, self.z_pinned = name, log, cursor, pinned
        self.fail = set()
        self.sprites = []

    def note(self, *entry):
        self.log.append((self.name,) + entry)
        if entry[0] in self.fail:
            raise RuntimeError("%s: %s failed" % (self.name, entry[0]))

    def contains_point(self, x, y):
        self.note("contains", x, y)
        return Window.contains_point(self, x, y)

    def on_mouse_press(self, status):
        self.note("press", status)

    def set_focus(self, flag):
        self.note("focus", flag)
        return Window.set_focus(self, flag)

    def on_mouse_move(self, status):
        self.note("move", status)
        return self.cursor

    def on_mouse_wheel(self, status):
        self.note("wheel", status)

    def resize_application(self, rectangle):
        self.note("resize", rectangle)

    def draw_scene(self, context, engine):
        self.note("scene", engine)

    def draw_window(self, context, billboard_list):
        self.note("window", GL.glGetIntegerv(GL.GL_DRAW_FRAMEBUFFER_BINDING), list(GL.glGetIntegerv(GL.GL_VIEWPORT)))
        for sprite in self.sprites:
            billboard_list.add_sprite_vertex(sprite)
        if "window late" in self.fail:
            raise RuntimeError("%s: window failed after adding its sprites" % self.name)


def calls(log, kind):
    return [entry[0] for entry in log if entry[1] == kind]


def z_orders(arranger):
    return [(window.name, window.z_order) for window in arranger.windows]


@pytest.fixture
def arranger():
    return PaneArranger()


@pytest.fixture
def log():
    return []


@pytest.fixture
def three(arranger, log):
    """A and B overlap in (50..100, 0..100); P, pinned, lies apart."""
    windows = [Probe("A", (0, 0, 100, 100), log), Probe("B", (50, 0, 100, 100), log),
               Probe("P", (300, 300, 50, 50), log, pinned=True)]
    for window in windows:
        arranger.add_window(window)
    return windows


def test_presses_reorder_focus_and_keep_pinned_windows_behind(arranger, log, three):
    a, b, p = three
    assert z_orders(arranger) == [("A", 0), ("B", 1), ("P", 2)]

    status = pointer(120, 10)                  # only B
    arranger.on_mouse_press(status)
    assert [entry for entry in log if entry[1] != "contains"] == [("B", "press", status), ("B", "focus", 1)]
    # The hit test asks front to back, with the position as floats.
    assert [entry for entry in log if entry[1] == "contains"] == [("A", "contains", 120.0, 10.0),
                                                                 ("B", "contains", 120.0, 10.0)]
    assert all(type(entry[2]) is float for entry in log if entry[1] == "contains")
    assert z_orders(arranger) == [("B", 0), ("A", 1), ("P", 99)]
    assert b.has_focus and not a.has_focus

    log.clear()
    arranger.on_mouse_press(pointer(75, 50))   # A and B: B is in front, and already focused
    assert calls(log, "contains") == ["B"] and calls(log, "press") == ["B"] and calls(log, "focus") == []
    assert z_orders(arranger) == [("B", 0), ("A", 1), ("P", 99)]

    log.clear()
    arranger.on_mouse_press(pointer(310, 310))  # only P
    assert calls(log, "press") == ["P"]
    assert [entry[:3] for entry in log if entry[1] == "focus"] == [("B", "focus", 0), ("P", "focus", 1)]
    assert z_orders(arranger) == [("B", 1), ("A", 2), ("P", 99)]

    log.clear()
    arranger.on_mouse_press(pointer(20, 20))    # only A: P keeps 99 and stays last though it had focus
    assert [entry[:3] for entry in log if entry[1] == "focus"] == [("P", "focus", 0), ("A", "focus", 1)]
    assert z_orders(arranger) == [("A", 0), ("B", 2), ("P", 99)]


def test_two_pinned_windows_keep_their_order_and_a_press_outside_changes_nothing(arranger, log):
    windows = [Probe(name, (10 * index, 0, 10, 10), log, pinned=name.startswith("P"))
               for index, name in enumerate(["P1", "A", "P2"])]
    for window in windows:
        arranger.add_window(window)
    arranger.on_mouse_press(pointer(15, 5))
    assert z_orders(arranger) == [("A", 0), ("P1", 99), ("P2", 99)]
    arranger.on_mouse_press(pointer(25, 5))
    assert z_orders(arranger) == [("A", 1), ("P1", 99), ("P2", 99)]
    log.clear()
    before = z_orders(arranger)
    arranger.on_mouse_press(pointer(500, 500))
    assert calls(log, "press") == calls(log, "focus") == [] and z_orders(arranger) == before
    assert windows[2].has_focus


def test_add_window_numbers_by_list_length_without_looking_for_duplicates(arranger, log, three):
    a, b, p = three
    arranger.on_mouse_press(pointer(120, 10))
    late = Probe("C", (0, 0, 1, 1), log)
    arranger.add_window(late)
    assert late.z_order == 3 and not late.has_focus
    arranger.add_window(late)
    assert [w.name for w in arranger.windows] == ["B", "A", "P", "C", "C"] and late.z_order == 4
    assert arranger.windows is arranger.windows
    for wrong in (None, "window", Rectanglef(0, 0, 1, 1)):
        with pytest.raises(TypeError):
            arranger.add_window(wrong)
    assert len(arranger.windows) == 5


@pytest.mark.parametrize("cursors, expected, asked", [
    ([0, 7, 5], 7, ["A", "B"]),
    ([0, 0, 0], 0, ["A", "B", "P"]),
    ([3, 7, 5], 3, ["A"]),
])
def test_moves_ask_front_to_back_until_a_window_answers_a_cursor(arranger, log, three, cursors, expected, asked):
    for window, cursor in zip(three, cursors):
        window.cursor = cursor
    status = pointer(1, 2)
    arranger.on_mouse_move(status)
    assert arranger.cursor == expected
    assert calls(log, "move") == asked and all(entry[2] is status for entry in log)


@pytest.mark.parametrize("answer, error", [(None, TypeError), ("7", TypeError), (2 ** 31, OverflowError)])
def test_a_cursor_that_is_no_32_bit_integer_raises_and_leaves_zero(arranger, log, three, answer, error):
    three[2].cursor = 9
    arranger.on_mouse_move(pointer(0, 0))
    assert arranger.cursor == 9
    three[1].cursor = answer
    with pytest.raises(error):
        arranger.on_mouse_move(pointer(0, 0))
    assert arranger.cursor == 0


def test_moves_with_no_windows_clear_the_cursor_and_other_events_do_nothing(arranger):
    arranger.on_mouse_move(pointer(0, 0))
    arranger.on_mouse_wheel(pointer(0, 0))
    arranger.on_mouse_press(pointer(0, 0))
    arranger.on_mouse_release(pointer(0, 0))
    assert arranger.cursor == 0 and arranger.windows == []
    for name in ("windows", "cursor", "default_target"):
        with pytest.raises(AttributeError):
            setattr(arranger, name, getattr(arranger, name))


def test_wheel_and_release_reach_the_window_under_the_pointer_with_the_same_status(log):
    class RoutingReleases(PaneArranger):
        """A host's arranger that hands releases to the front window under the pointer."""

        def on_mouse_release(self, status):
            for window in self.windows:
                if window.contains_point(status.x, status.y):
                    window.on_mouse_release(status)
                    return

    class Releasing(Probe):
        def on_mouse_release(self, status):
            self.note("release", status)

    arranger = RoutingReleases()
    for window in (Releasing("A", (0, 0, 100, 100), log), Releasing("B", (50, 0, 100, 100), log)):
        arranger.add_window(window)
    status = pointer(120, 30, wheel=-2.5)
    arranger.on_mouse_wheel(status)
    # By name, with the record's integers.
    assert log == [("A", "contains", 120, 30), ("B", "contains", 120, 30), ("B", "wheel", status)]
    assert type(log[0][2]) is int
    log.clear()
    arranger.on_mouse_wheel(pointer(75, 30))
    assert calls(log, "wheel") == ["A"]
    log.clear()
    arranger.on_mouse_release(status)
    assert log[-1] == ("B", "release", status)
    log.clear()
    PaneArranger.on_mouse_release(arranger, status)
    assert log == []


def test_a_failing_press_keeps_what_was_done_before_it(arranger, log, three):
    a, b, p = three
    b.fail = {"focus"}
    with pytest.raises(RuntimeError, match="B: focus failed"):
        arranger.on_mouse_press(pointer(120, 10))
    # set_focus(1) failed: B is focused and the z orders are written, but the list is not sorted.
    assert [w.name for w in arranger.windows] == ["A", "B", "P"]
    assert z_orders(arranger) == [("A", 1), ("B", 0), ("P", 99)]
    b.fail = set()
    log.clear()
    arranger.on_mouse_press(pointer(120, 10))   # B has the focus already
    assert calls(log, "focus") == []
    b.fail = {"focus"}
    with pytest.raises(RuntimeError):
        arranger.on_mouse_press(pointer(20, 10))  # A: B's set_focus(0) fails, B keeps the focus
    b.fail = set()
    log.clear()
    arranger.on_mouse_press(pointer(120, 10))
    assert calls(log, "focus") == []
    a.fail = {"press"}
    with pytest.raises(RuntimeError, match="A: press failed"):
        arranger.on_mouse_press(pointer(20, 10))
    assert calls(log, "focus") == []


def test_an_entry_that_is_not_a_window_fails_the_press_but_not_moves(arranger, log, three):
    arranger.windows.insert(0, "not a window")
    with pytest.raises(TypeError, match="Cannot convert str to velk.scene.ui.window.Window"):
        arranger.on_mouse_press(pointer(120, 10))
    arranger.windows.pop(0)

    class Duck:
        def on_mouse_move(self, status):
            return 4
    arranger.windows.insert(0, Duck())
    arranger.on_mouse_move(pointer(0, 0))
    assert arranger.cursor == 4


def test_resize_reaches_every_window_with_the_rectangle_itself(arranger, log, three):
    rectangle = Rectanglef(0, 0, 640, 480)
    assert arranger.resize_application(rectangle) is None
    assert [entry for entry in log] == [(name, "resize", rectangle) for name in "ABP"]
    assert all(entry[2] is rectangle for entry in log)
    with pytest.raises(TypeError):
        arranger.resize_application(None)


def test_the_image_path_must_be_a_string(monkeypatch):
    class Lookup:
        @staticmethod
        def get_path(relative):
            assert relative == "textures\\ui\\ui.png"
            return 512
    monkeypatch.setattr(pane_arranger_module, "resource", Lookup)
    with pytest.raises(TypeError, match="Expected str, got int"):
        PaneArranger()


@pytest.mark.parametrize("name, parameters", [
    ("add_window", "Window window"),
    ("draw", "Context context, engine"),
    ("resize_application", "Rectanglef application_window"),
    ("on_mouse_move", "PointerStatus pointer_status"),
    ("on_mouse_wheel", "PointerStatus pointer_status"),
    ("on_mouse_press", "PointerStatus pointer_status"),
    ("on_mouse_release", "PointerStatus pointer_status"),
])
def test_each_operation_documents_its_signature_without_a_result_type(name, parameters):
    first_line = getattr(PaneArranger, name).__doc__.split("\n")[0]
    assert first_line == "PaneArranger.%s(self, %s)" % (name, parameters)


def test_pane_arrangers_cannot_be_pickled(arranger):
    with pytest.raises(TypeError):
        pickle.dumps(arranger)


# -- The two passes of a frame, drawn on the application window's default framebuffer --------------

# "white" of the interface image: a solid square at (256, 0)-(272, 16), image pixels from the top-left.
WHITE_UV = ((260 / 512, 1 - 12 / 512), (268 / 512, 1 - 4 / 512))
# The interface clear colour (0.2, 0.5, 0.7, 1) in RGBA8; 0.7 as a float is just below 178.5 / 255.
INTERFACE_CLEAR = [51, 128, 178, 255]


def solid_quad(left, top, right, bottom, color, size, pick_id=1.0, depth=1.0):
    """A sprite record covering a pixel rectangle (y down) of a target of `size`, in plain `color`;
    of two records, the one of larger `depth` is drawn first."""
    width, height = size

    def pair(x, y):
        return {"x": x, "y": y}

    zero = {"x": 0.0, "y": 0.0, "z": 0.0, "w": 0.0}
    return {"_pos_min": pair(2.0 * left / width - 1.0, 1.0 - 2.0 * bottom / height),
            "_pos_max": pair(2.0 * right / width - 1.0, 1.0 - 2.0 * top / height),
            "_offset": pair(0.0, 0.0), "_rotation": 0.0,
            "_tex_min": pair(*WHITE_UV[0]), "_tex_max": pair(*WHITE_UV[1]),
            "_color": dict(zip("xyzw", color)), "_outline_color": zero, "_glow_color": zero,
            "_depth": depth, "_scale": 1.0, "_layer": 0.0, "_id": pick_id}


def screen(window_context):
    """The default framebuffer, row 0 at the top."""
    pixels = np.frombuffer(window_context.read_pixels(), np.uint8)
    return pixels.reshape(window_context.height, window_context.width, 4)[::-1]


def test_a_frame_draws_scenes_then_the_interface_on_the_default_framebuffer(window_context, log):
    size = (window_context.width, window_context.height)
    arranger, context = PaneArranger(), Context()
    left, right = Probe("L", (0, 0, 40, 40), log), Probe("R", (40, 0, 40, 40), log)
    left.sprites = [solid_quad(4, 4, 20, 20, (1, 0, 0, 1), size)]
    right.sprites = [solid_quad(44, 4, 60, 20, (0, 1, 0, 1), size), solid_quad(50, 10, 70, 30, (0, 0, 1, 1), size)]
    for window in (left, right):
        arranger.add_window(window)
    arranger.resize_application(Rectanglef(0, 0, *size))
    log.clear()
    GL.glViewport(0, 0, 1, 1)
    engine = object()

    arranger.draw(context, engine=engine)
    assert [entry[:2] for entry in log] == [("L", "scene"), ("R", "scene"), ("L", "window"), ("R", "window")]
    assert log[0][2] is engine and log[1][2] is engine
    # The interface pass draws on framebuffer 0 over the whole application window, and ends.
    assert log[2][2:] == (0, [0, 0, size[0], size[1]])
    assert list(GL.glGetIntegerv(GL.GL_VIEWPORT)) == [0, 0, 1, 1]
    assert GL.glGetIntegerv(GL.GL_ATTRIB_STACK_DEPTH) == 0
    pixels = screen(window_context)
    assert pixels[12, 12].tolist() == [255, 0, 0, 255]
    assert pixels[8, 47].tolist() == [0, 255, 0, 255]
    assert pixels[25, 65].tolist() == [0, 0, 255, 255]        # drawn after the green one, over it
    assert pixels[15, 55].tolist() == [0, 0, 255, 255]
    assert pixels[size[1] - 1, size[0] - 1].tolist() == INTERFACE_CLEAR
    assert pixels[30, 30].tolist() == INTERFACE_CLEAR
    with pytest.raises(RuntimeError):
        context.end_scene()


def test_a_failing_window_ends_the_frame_and_its_sprites_are_drawn_once_next_frame(window_context, log):
    size = (window_context.width, window_context.height)
    arranger, context = PaneArranger(), Context()
    first, second = Probe("F", (0, 0, 10, 10), log), Probe("S", (10, 0, 10, 10), log)
    for window in (first, second):
        arranger.add_window(window)
    arranger.resize_application(Rectanglef(0, 0, *size))
    spots = [(4, 4), (24, 4), (44, 4)]

    def frame(number):
        x, y = spots[number]
        first.sprites = [solid_quad(x, y, x + 8, y + 8, (1, 1, 0, 1), size)]
        second.sprites = [solid_quad(x, y + 20, x + 8, y + 28, (0, 1, 1, 1), size)]
        with unraisable_reports() as reports:
            arranger.draw(context, None)
        return reports

    second.fail = {"window late"}
    reports = frame(0)
    assert [(r.operation, r.error_type) for r in reports] == [
        ("velk.scene.ui.pane_arranger.PaneArranger.draw", RuntimeError)]
    assert GL.glGetIntegerv(GL.GL_ATTRIB_STACK_DEPTH) == 1   # the interface pass was left open

    second.fail = set()
    assert frame(1) == []
    assert GL.glGetIntegerv(GL.GL_ATTRIB_STACK_DEPTH) == 0
    pixels = screen(window_context)
    yellow, cyan = [255, 255, 0, 255], [0, 255, 255, 255]
    # Frame 0's sprites, added before the failure (both windows added theirs), come with frame 1's.
    assert pixels[8, 8].tolist() == yellow and pixels[28, 8].tolist() == cyan
    assert pixels[8, 28].tolist() == yellow and pixels[28, 28].tolist() == cyan

    assert frame(2) == []
    pixels = screen(window_context)
    assert pixels[8, 8].tolist() == INTERFACE_CLEAR and pixels[8, 28].tolist() == INTERFACE_CLEAR
    assert pixels[8, 48].tolist() == yellow and pixels[28, 48].tolist() == cyan

    # A scene that fails skips the rest of the frame, the interface pass included.
    first.fail = {"scene"}
    log.clear()
    with unraisable_reports() as reports:
        arranger.draw(context, None)
    assert len(reports) == 1 and [entry[:2] for entry in log] == [("F", "scene")]
    assert screen(window_context)[8, 48].tolist() == yellow
    assert GL.glGetIntegerv(GL.GL_ATTRIB_STACK_DEPTH) == 0


@pytest.mark.parametrize("host", ["one context", "a context per frame", "a scene on the interface target"])
def test_a_window_that_fails_once_is_reported_once_and_the_frames_after_it_are_whole(window_context, log, host,
                                                                                       capsys):
    size = (window_context.width, window_context.height)
    arranger, one_context = PaneArranger(), Context()

    class SceneOnInterfaceTarget(Probe):
        """Draws its scene straight onto the application window, through the arranger's own target."""

        def __init__(self, *arguments):
            super().__init__(*arguments)
            self.stage = StageSetup()
            self.stage.frame_buffer = arranger.default_target

        def draw_scene(self, context, engine):
            Probe.draw_scene(self, context, engine)
            context.begin_scene(self.stage)
            context.end_scene()

    window = (SceneOnInterfaceTarget if host == "a scene on the interface target" else Probe)("W", (0, 0, 10, 10), log)
    arranger.add_window(window)
    arranger.resize_application(Rectanglef(0, 0, *size))
    GL.glViewport(0, 0, 1, 1)
    capsys.readouterr()

    window.fail = {"window late"}
    with unraisable_reports() as reports:
        for frame in range(4):
            x = 4 + 20 * frame
            window.sprites = [solid_quad(x, 4, x + 8, 12, (1, 1, 0, 1), size)]
            arranger.draw(Context() if host == "a context per frame" else one_context, None)
            window.fail = set()
            if frame > 0:
                pixels = screen(window_context)
                assert pixels[8, x + 4].tolist() == [255, 255, 0, 255]
                assert pixels[30, x + 4].tolist() == INTERFACE_CLEAR
                assert list(GL.glGetIntegerv(GL.GL_VIEWPORT)) == [0, 0, 1, 1]
                assert GL.glGetIntegerv(GL.GL_ATTRIB_STACK_DEPTH) == 0
                assert GL.glGetError() == GL.GL_NO_ERROR
    assert [(r.operation, r.error_type, r.message) for r in reports] == [
        ("velk.scene.ui.pane_arranger.PaneArranger.draw", RuntimeError, "W: window failed after adding its sprites")]
    assert capsys.readouterr().err.count("Traceback (most recent call last)") == 1
    # The last frame drew its own sprite alone: what the failed frame left was drawn once, by the next.
    pixels = screen(window_context)
    assert [pixels[8, 8 + 20 * frame].tolist() for frame in range(4)] == [INTERFACE_CLEAR] * 3 + [[255, 255, 0, 255]]


class Stacked(Probe):
    """A window that paints its whole rectangle in `color`, nearer the eye the earlier the arranger asks
    it in the frame: what the arranger's order puts in front is what lies on top."""

    def __init__(self, name, rectangle, log, color, size, pinned=False):
        super().__init__(name, rectangle, log, pinned=pinned)
        self.color, self.size = color, size

    def draw_window(self, context, billboard_list):
        Probe.draw_window(self, context, billboard_list)
        left, top, width, height = self.rectangle.x, self.rectangle.y, self.rectangle.width, self.rectangle.height
        billboard_list.add_sprite_vertex(solid_quad(left, top, left + width, top + height, self.color, self.size,
                                                    depth=float(len(calls(self.log, "window")))))


RED, GREEN, BLUE, YELLOW, WHITE = ([255, 0, 0, 255], [0, 255, 0, 255], [0, 0, 255, 255], [255, 255, 0, 255],
                                   [255, 255, 255, 255])


def test_windows_never_pressed_stay_in_front_of_pinned_ones_however_often_the_focus_changes(window_context, log):
    size = (window_context.width, window_context.height)
    arranger, context = PaneArranger(), Context()
    # A and B overlap and are pressed in turn at (5, 5) and (90, 5); C and D are never pressed and lie
    # over P, which is pinned and shows alone only at its right end.
    a = Stacked("A", (0, 0, 56, 40), log, RED, size)
    b = Stacked("B", (40, 0, 56, 40), log, GREEN, size)
    c = Stacked("C", (24, 24, 48, 40), log, BLUE, size)
    p = Stacked("P", (32, 16, 60, 48), log, WHITE, size, pinned=True)
    d = Stacked("D", (16, 44, 40, 20), log, YELLOW, size)
    for window in (a, b, c, p, d):
        arranger.add_window(window)
    arranger.resize_application(Rectanglef(0, 0, *size))

    for press in range(200):
        arranger.on_mouse_press(pointer(*((5, 5) if press % 2 == 0 else (90, 5))))
    # The last press went to B. C and D stopped climbing short of the pinned order, and the stable
    # sort kept C in front of D once both got there.
    assert z_orders(arranger) == [("B", 0), ("A", 1), ("C", 98), ("D", 98), ("P", 99)]
    assert b.has_focus and not any(window.has_focus for window in (a, c, d, p))

    log.clear()
    arranger.draw(context, None)
    assert calls(log, "window") == ["B", "A", "C", "D", "P"]
    pixels = screen(window_context)
    on_top = {(45, 30): GREEN,    # all but D: B, focused, in front
              (34, 30): RED,      # A over C and P
              (60, 50): BLUE,     # C over P
              (50, 50): BLUE,     # C over D and P
              (28, 54): BLUE,     # C over D
              (18, 54): YELLOW,   # D over nothing
              (80, 50): WHITE}    # P alone
    assert {spot: pixels[spot[1], spot[0]].tolist() for spot in on_top} == on_top


def test_draw_refuses_a_context_of_another_class(arranger):
    for wrong in (None, object()):
        with pytest.raises(TypeError):
            arranger.draw(wrong, None)

