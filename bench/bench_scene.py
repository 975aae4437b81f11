"""Frame time of the whole globe scene (tools/globe_scene.py) as the number of satellites grows, and the
cost of one more satellite beside a plain C++ floor issuing the same GL calls for the same records.

Each satellite brings an icosahedron, an orbit of 97 points as a timed trace, a trail taking its newest
point every frame as a ring line, and its name as a glyph line. A frame is what a host does each
frame: every trail takes a point, then one scene pass draws the star map, the Earth, graticule,
atmosphere, ground stations and every satellite into a 1024 x 768 picking target. It is timed on the
CPU side (the calls return; the GPU may still be drawing) and with glFinish (llvmpipe rasterises on
the CPU, so this includes the drawing itself).

The floor (bench/floor/floor_scene.cpp) draws the satellites' part only, with the scene's own
programs, vertex arrays and buffers, so the per-satellite figures compare the growth of both: the
difference of the frame times over the difference of the counts. The host loop here is Python, as in
the demo. Every trail has a program of its own: past about a hundred of them, llvmpipe's cache of
compiled shader variants no longer holds them all, and both sides pay for recompiling.
"""
import gc
import os
import sys
import time

import numpy as np
from OpenGL import GL

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools"))

COUNTS = (10, 100, 1000)
WIDTH, HEIGHT = 1024, 768


class Frame:
    """One view of a globe scene of `count` satellites, and the floor of its satellites."""

    def __init__(self, count):
        import math
        from bench.floor_scene import FloorScene
        from globe_scene import LABEL_LIFT, GlobeScene
        from quallo.rectanglef import Rectanglef
        from velk.host import OrbitCamera
        from velk.opengl.buffers.offscreen_target import OffscreenTarget
        from velk.opengl.context import Context
        from velk.opengl.stage_setup import StageSetup
        self.scene = GlobeScene(count)
        self.context = Context()
        self.stage = StageSetup()
        self.stage.frame_buffer = OffscreenTarget(WIDTH, HEIGHT)
        self.camera = self.stage.camera = OrbitCamera(Rectanglef(0, 0, WIDTH, HEIGHT))
        self.camera.distance, self.camera.azimuth, self.camera.elevation = 30000.0, 0.5, 0.5
        self.stage.resize(Rectanglef(0, 0, WIDTH, HEIGHT))
        self.floor_scene = FloorScene(self.scene, self.camera, LABEL_LIFT)

    def velk(self):
        self.scene.advance_trails()
        self.context.begin_scene(self.stage)
        self.scene.draw(self.context, self.stage, self.camera)
        self.context.end_scene()

    def floor(self):
        self.context.begin_scene(self.stage)
        self.floor_scene.draw()
        self.context.end_scene()
        # The floor changed GL state behind the context's back.
        self.context.reset_state()

    def check(self):
        """Both sides draw every satellite's pick ids into the target: the same set of objects."""
        ids = []
        for draw in (self.velk, self.floor):
            draw()
            GL.glFinish()
            image = self.stage.frame_buffer.id_texture.read_pixels()
            values = np.frombuffer(image, np.float32)
            ids.append({int(v) // 1000 for v in np.unique(values) if v >= 2000})
        if not ids[1] or not ids[1] <= ids[0]:
            raise AssertionError("the floor drew satellite objects %s, velk %s" % (sorted(ids[1]), sorted(ids[0])))


def best_times(frame, repeats):
    """Best (CPU, with glFinish) seconds of a velk frame, and of the floor's, taking turns."""
    best = {"velk": [float("inf")] * 2, "floor": [float("inf")] * 2}
    gc.collect()
    gc.disable()
    try:
        for repeat in range(repeats + 1):
            for name, draw in (("velk", frame.velk), ("floor", frame.floor)):
                GL.glFinish()
                start = time.perf_counter()
                draw()
                issued = time.perf_counter()
                GL.glFinish()
                finished = time.perf_counter()
                if repeat:
                    best[name][0] = min(best[name][0], issued - start)
                    best[name][1] = min(best[name][1], finished - start)
    finally:
        gc.enable()
    return best


def run(repeats):
    repeats = max(3, repeats // 4)
    results = {}
    for count in COUNTS:
        frame = Frame(count)
        frame.check()
        results[count] = best_times(frame, repeats)
        velk, floor = results[count]["velk"], results[count]["floor"]
        yield "scene, %4d satellites, CPU side (floor: satellites only)" % count, velk[0], floor[0]
        yield "scene, %4d satellites, with glFinish (floor: satellites only)" % count, velk[1], floor[1]
        del frame
    for low_count, high_count in zip(COUNTS, COUNTS[1:]):
        low, high = results[low_count], results[high_count]
        span = high_count - low_count
        for index, how in enumerate(("CPU side", "with glFinish")):
            yield ("per satellite from %d to %d, %s" % (low_count, high_count, how),
                   (high["velk"][index] - low["velk"][index]) / span,
                   (high["floor"][index] - low["floor"][index]) / span)
