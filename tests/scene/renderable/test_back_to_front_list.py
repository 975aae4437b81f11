"""The back-to-front list: replay order by the camera's depth, errors reported without escaping, and
the replay of real renderables into a picking target."""
import math
import pickle

import pytest

from quallo.rectanglef import Rectanglef
from quallo.transform import Transform
from quallo.vector3 import Vector3
from quallo.vector4f import Vector4f
from tests.scene.renderable.scene import stage_setup
from tests.unraisable import unraisable_reports
from velk.host import OrbitCamera
from velk.opengl.camera import Camera
from velk.opengl.context import Context
from velk.opengl.stage_setup import StageSetup
from velk.scene.renderable.back_to_front_list import BackToFrontList

QUEUE = "velk.scene.renderable.back_to_front_list.BackToFrontList.queue_draw"
DRAW = "velk.scene.renderable.back_to_front_list.BackToFrontList.draw"


class DepthByX:
    """A camera of the test's own: a position's depth is its x."""

    def compute_depth(self, position):
        if position.x < 0:
            raise ValueError("no depth behind the camera")
        return position.x


class Recorder:
    """A renderable that notes each draw in a shared log, and may fail or queue another call."""

    def __init__(self, name, log, fail=False, then=None):
        self.name, self.log, self.fail, self.then = name, log, fail, then

    def draw(self, context, stage_setup, transform, id):
        self.log.append((self.name, context, stage_setup, transform, id))
        if self.fail:
            raise RuntimeError("%s cannot draw" % self.name)
        if self.then is not None:
            self.then()


def own_stage(camera=None):
    stage = StageSetup()
    stage.camera = DepthByX() if camera is None else camera
    return stage


def at(x):
    return Transform(Vector3(x, 0.0, 0.0))


@pytest.fixture
def context():
    return Context()


def names(log):
    return [entry[0] for entry in log]


@pytest.mark.parametrize("depths, order", [
    ([], []),
    ([5.0, 9.0, 5.0], ["r1", "r2", "r0"]),
    # Equal as 32-bit floats: the later call first.
    ([1.0, 1.0 + 1e-9], ["r1", "r0"]),
    ([3.0, 1.0, 2.0, 0.5], ["r0", "r2", "r1", "r3"]),
])
def test_calls_replay_farthest_first_and_later_first_at_equal_depth(context, depths, order):
    log, queue, stage = [], BackToFrontList(), own_stage()
    for index, depth in enumerate(depths):
        queue.queue_draw(Recorder("r%d" % index, log), stage, at(depth), index)
    queue.draw(context)
    assert names(log) == order
    assert all(entry[1] is context and entry[2] is stage for entry in log)
    # The list is empty afterwards.
    queue.draw(context)
    assert len(log) == len(order)


def test_an_orbit_camera_measures_depth_from_its_eye(context):
    camera = OrbitCamera(Rectanglef(0, 0, 10, 10))
    camera.distance = 100.0
    camera.update()                                  # the eye at (100, 0, 0)
    log, queue, stage = [], BackToFrontList(), own_stage(camera)
    for name, x in (("near", 90.0), ("far", -50.0), ("middle", 20.0)):
        queue.queue_draw(Recorder(name, log), stage, at(x), 0)
    queue.draw(context)
    assert names(log) == ["far", "middle", "near"]


def test_each_call_keeps_its_own_transform_and_an_id_rounded_to_32_bits(context):
    log, queue, stage = [], BackToFrontList(), own_stage()
    renderable = Recorder("same", log)
    first, second = at(1.0), at(2.0)
    queue.queue_draw(renderable, stage, first, 2 ** 24 + 1)
    queue.queue_draw(renderable=renderable, stage_setup=stage, transform=second, id=0.1)
    # Moved after queueing: drawn where it is now, in the order fixed when it was queued.
    first.position = Vector3(5.0, 0.0, 0.0)
    queue.draw(context)
    assert [(entry[3], entry[4]) for entry in log] == [(second, pytest.approx(0.1, abs=1e-8)), (first, 2.0 ** 24)]
    assert log[0][4] == 0.10000000149011612


def test_a_call_queued_during_the_replay_is_drawn_last_in_the_same_pass(context):
    log, queue, stage = [], BackToFrontList(), own_stage()
    late = Recorder("late", log)
    queue.queue_draw(Recorder("queuing", log, then=lambda: queue.queue_draw(late, stage, at(100.0), 0)),
                     stage, at(2.0), 0)
    queue.queue_draw(Recorder("near", log), stage, at(1.0), 0)
    queue.draw(context)
    assert names(log) == ["queuing", "near", "late"]
    queue.draw(context)
    assert len(log) == 3


@pytest.mark.parametrize("camera, error", [(DepthByX(), ValueError), (None, AttributeError),
                                           (Camera(None), AttributeError), (object(), AttributeError)])
def test_a_camera_without_a_depth_is_reported_and_nothing_is_queued(context, camera, error):
    log, queue = [], BackToFrontList()
    stage = StageSetup()
    stage.camera = camera
    with unraisable_reports() as reports:
        result = queue.queue_draw(Recorder("lost", log), stage, at(-1.0), 0)
    assert result is None
    assert [(report.operation, report.error_type) for report in reports] == [(QUEUE, error)]
    queue.queue_draw(Recorder("kept", log), own_stage(), at(1.0), 0)
    queue.draw(context)
    assert names(log) == ["kept"]


def test_a_depth_that_is_no_number_is_reported(context):
    class Words:
        def compute_depth(self, position):
            return "far"
    with unraisable_reports() as reports:
        BackToFrontList().queue_draw(None, own_stage(Words()), at(1.0), 0)
    assert [(report.operation, report.error_type) for report in reports] == [(QUEUE, TypeError)]


def test_a_failing_replay_is_reported_and_the_whole_list_replays_next_time(context):
    log, queue, stage = [], BackToFrontList(), own_stage()
    failing = Recorder("second", log, fail=True)
    queue.queue_draw(Recorder("first", log), stage, at(3.0), 0)
    queue.queue_draw(failing, stage, at(2.0), 0)
    queue.queue_draw(Recorder("third", log), stage, at(1.0), 0)
    queue.queue_draw(object(), stage, at(0.5), 0)
    with unraisable_reports() as reports:
        queue.draw(context)
    assert names(log) == ["first", "second"]
    assert [(report.operation, report.error_type) for report in reports] == [(DRAW, RuntimeError)]
    failing.fail = False
    queue.queue_draw(Recorder("since", log), stage, at(2.5), 0)
    with unraisable_reports() as reports:
        queue.draw(context)
    # The renderable without a draw ends this pass, after every other call.
    assert names(log)[2:] == ["first", "since", "second", "third"]
    assert [(report.operation, report.error_type) for report in reports] == [(DRAW, AttributeError)]


def test_arguments_are_checked_before_anything_is_queued(context):
    queue, stage = BackToFrontList(), own_stage()
    for arguments in ((None, object(), at(1.0), 0), (None, stage, Vector3(), 0), (None, stage, at(1.0), "id"),
                      (None, None, at(1.0), 0), (None, stage, None, 0)):
        with pytest.raises(TypeError):
            queue.queue_draw(*arguments)
    with pytest.raises(TypeError):
        queue.draw(object())
    with pytest.raises(TypeError):
        queue.draw(None)
    with pytest.raises(TypeError):
        pickle.dumps(queue)


def test_real_renderables_replay_into_the_picking_target_farthest_first():
    from velk.scene.renderable.icosahedron import Icosahedron
    stage = stage_setup(20000.0, 0.0, 0.0)         # the eye on +x, looking at the origin
    near_ball, far_ball = Icosahedron(2, Vector4f(1, 0, 0, 1)), Icosahedron(2, Vector4f(0, 0, 1, 1))
    queue, context = BackToFrontList(), Context()
    # Queued nearest first; drawn farthest first, so the nearer ball covers the farther one.
    queue.queue_draw(near_ball, stage, Transform(Vector3(5000.0, 0.0, 0.0), None, Vector3(900.0, 900.0, 900.0)), 1)
    queue.queue_draw(far_ball, stage, Transform(Vector3(-5000.0, 0.0, 0.0), None, Vector3(3000.0, 3000.0, 3000.0)), 2)
    context.begin_scene(stage)
    queue.draw(context)
    context.end_scene()
    target = stage.frame_buffer
    assert target.get_pixel_id(32, 32) == 1.0
    # The far ball is larger on screen: its rim shows around the near one.
    assert 2.0 in [target.get_pixel_id(x, 32) for x in range(0, 32)]
    context.reset_state()
