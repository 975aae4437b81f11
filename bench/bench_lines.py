"""Frames of the line batches, beside plain C++ that packs the same records, uploads them and draws.

Timed traces: 100 orbits of 1,000 points each, 100,000 points a frame, added point by point (from a
Python loop, as a host would, and from a Cython loop, as a drawable written in Cython would), then
uploaded and drawn; the floor packs the same records from an array of doubles. One more case leaves
out the draw, to show the cost of adding and uploading that the rasteriser's time hides. Ring line: a trail of
200 segments fed one point a frame for 10,000 frames, each frame adding the point (two small uploads)
and drawing the trail. Both sides draw with velk's programs into a 256 x 256 target around the Earth.

Before timing, each case draws one frame both ways and checks that the pixels agree. Velk and floor
runs take turns; the best run of each counts. Cases follow bench/run.py: `run(repeats)` yields (case,
best seconds, floor seconds).
"""
import gc
import math

from OpenGL import GL

from bench import floor_lines, line_feeds
from bench.timing import best_times
from quallo.rectanglef import Rectanglef
from quallo.transform import Transform
from quallo.vector3 import Vector3
from quallo.vector4f import Vector4f

SIZE = 256
LINES, PER_LINE = 100, 1000
RING_SEGMENTS, RING_FRAMES = 200, 10000
COLOR, OUTLINE = (1.0, 0.75, 0.25, 1.0), (0.0, 0.0, 0.0, 1.0)
WIDTH, PICK_ID = 3.0, 5.0


def orbit(radius, inclination, node, count, turns=1.0):
    """`count` points of a circle of `radius` km around the Earth's centre, as (x, y, z) tuples."""
    points = []
    for i in range(count):
        angle = 2.0 * math.pi * turns * i / count
        x, y = radius * math.cos(angle), radius * math.sin(angle)
        y, z = y * math.cos(inclination), y * math.sin(inclination)
        points.append((x * math.cos(node) - y * math.sin(node), x * math.sin(node) + y * math.cos(node), z))
    return points


class Scene:
    def __init__(self):
        from velk.host import OrbitCamera
        from velk.opengl.buffers.frame_buffer import FrameBuffer
        from velk.opengl.buffers.texture import TextureParameters2D
        from velk.opengl.context import Context
        from velk.opengl.stage_setup import StageSetup

        self.context = Context()
        self.stage = StageSetup()
        camera = OrbitCamera(Rectanglef(0, 0, SIZE, SIZE))
        camera.distance = 60000.0
        camera.elevation = math.radians(30.0)
        camera.near_plane = 1.0
        camera.far_plane = 1.0e6
        self.stage.camera = camera
        target = FrameBuffer(SIZE, SIZE)
        target.setup()
        target.add_color_attachment("color", TextureParameters2D.NEAREST_CLAMP, GL.GL_RGBA8, GL.GL_RGBA,
                                    GL.GL_UNSIGNED_BYTE)
        self.stage.frame_buffer = target
        self.stage.resize(Rectanglef(0, 0, SIZE, SIZE))

    def fresh_start(self):
        """Forget the context's shadow (the floor changes GL behind it) and let queued work finish."""
        self.context.reset_state()
        GL.glFinish()

    def pixels_after(self, frame):
        self.fresh_start()
        self.context.clear(self.stage.clear_state)
        frame()
        return GL.glReadPixels(0, 0, SIZE, SIZE, GL.GL_RGBA, GL.GL_UNSIGNED_BYTE)

    def check_same_pixels(self, name, velk_frame, floor_frame):
        velk_pixels = self.pixels_after(velk_frame)
        if self.pixels_after(floor_frame) != velk_pixels:
            raise AssertionError("the floor of %r does not draw the pixels velk draws" % name)
        covered = sum(velk_pixels[i + 3] != 0 for i in range(0, len(velk_pixels), 4))
        if not 0 < covered < SIZE * SIZE // 2:
            raise AssertionError("%r covers %d of %d pixels" % (name, covered, SIZE * SIZE))


def trace_cases(scene, repeats):
    from velk.scene.lines.timed_trace_set import TimedTraceSet
    traces = TimedTraceSet()
    coordinates = [point for k in range(LINES)
                   for point in orbit(7000.0 + 130.0 * k, math.radians(1.8 * k), math.radians(7.0 * k), PER_LINE)]
    points = [Vector3(*point) for point in coordinates]
    color, outline = Vector4f(*COLOR), Vector4f(*OUTLINE)

    def python_frame():
        for start in range(0, len(points), PER_LINE):
            line = points[start:start + PER_LINE]
            traces.begin_line(line[0], color, outline, 0.0, WIDTH, PICK_ID)
            for point in line[1:-1]:
                traces.add_to_line(point, color, outline, 0.0, WIDTH, PICK_ID)
            traces.end_line(line[-1], color, outline, 0.0, WIDTH, PICK_ID)
        traces.draw(scene.context, scene.stage)
        GL.glFinish()

    def cython_frame():
        line_feeds.trace_frames(traces, scene.context, scene.stage, points, PER_LINE, color, outline, WIDTH,
                                PICK_ID, 1)

    program = traces_program(traces)
    floor = floor_lines.TraceFrames(program, scene.stage.param_store, coordinates, PER_LINE, COLOR, OUTLINE,
                                    WIDTH, PICK_ID)
    floor_frame = lambda: floor.frames(1)  # noqa: E731
    loops = (("Python", python_frame), ("Cython", cython_frame))
    for loop, frame in loops:
        scene.check_same_pixels("timed traces, %s loop" % loop, frame, floor_frame)
    floor_seconds, *seconds = best_times(scene, [floor_frame] + [frame for _, frame in loops], repeats)
    for (loop, _), velk_seconds in zip(loops, seconds):
        yield ("TimedTraceSet, %dk points a frame, %s loop" % (len(points) // 1000, loop), velk_seconds,
               floor_seconds)
    # The part of a frame before the draw, which the rasteriser's time hides above.
    upload_only = lambda: line_feeds.trace_frames(traces, scene.context, scene.stage, points, PER_LINE,  # noqa: E731
                                                  color, outline, WIDTH, PICK_ID, 1, False)
    floor_upload_only = lambda: floor.frames(1, False)  # noqa: E731
    floor_seconds, seconds = best_times(scene, [floor_upload_only, upload_only], repeats)
    yield "TimedTraceSet, %dk points added and uploaded, Cython loop" % (len(points) // 1000), seconds, floor_seconds


def ring_cases(scene, repeats):
    from velk.scene.lines.ring_trace_store import CyclicLine
    coordinates = orbit(9000.0, math.radians(50.0), 0.0, RING_FRAMES, turns=5.0)
    points = [Vector3(*point) for point in coordinates]
    color, outline = Vector4f(*COLOR), Vector4f(*OUTLINE)
    transform = Transform()
    line = CyclicLine(RING_SEGMENTS)
    line.width = WIDTH
    floor = floor_lines.RingFrames(ring_program(line), scene.stage.param_store, RING_SEGMENTS, WIDTH, coordinates,
                                   COLOR, OUTLINE, PICK_ID)
    state = {"next": 0}

    def python_frames(count):
        for i in range(state["next"], state["next"] + count):
            line.add_to_line(points[i % len(points)], color, outline, PICK_ID)
            line.draw(scene.context, scene.stage, transform)
        GL.glFinish()

    def cython_frames(count):
        line_feeds.ring_frames(line, scene.context, scene.stage, transform, points, color, outline, PICK_ID,
                               state["next"], count)

    def floor_frames(count):
        floor.frames(state["next"], count)

    # Both rings are fed the same first points, then each frame draws the trail ending at the same point.
    for loop, frames in (("Python", python_frames), ("Cython", cython_frames)):
        scene.check_same_pixels("ring line, %s loop" % loop, lambda: frames(RING_SEGMENTS + 7),
                                lambda: floor_frames(RING_SEGMENTS + 7))
    steps = [lambda frames=frames: frames(RING_FRAMES) for frames in (floor_frames, python_frames, cython_frames)]
    floor_seconds, python_seconds, cython_seconds = best_times(scene, steps, max(1, repeats // 4))
    for loop, seconds in (("Python", python_seconds), ("Cython", cython_seconds)):
        yield ("CyclicLine(%d), %dk frames of a point, %s loop" % (RING_SEGMENTS, RING_FRAMES // 1000, loop),
               seconds, floor_seconds)


def traces_program(traces):
    """The set's program: the third object it holds (it hands out none)."""
    return gc.get_referents(traces)[2]


def ring_program(line):
    """The line's program: the third object it holds."""
    return gc.get_referents(line)[2]


def run(repeats):
    scene = Scene()
    scene.context.begin_scene(scene.stage)
    try:
        yield from trace_cases(scene, repeats)
        yield from ring_cases(scene, repeats)
    finally:
        scene.fresh_start()
        scene.context.end_scene()
