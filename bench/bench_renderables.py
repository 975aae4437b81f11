"""A frame of tinted renderables: 500 icosahedra, each filled and then outlined (two draws), drawn by
a host loop calling each one's draw, and through a back-to-front list, beside plain C++ issuing the
same GL calls with the same programs and vertex arrays (bench/floor/floor_renderables.*).

Every object has a program of its own (as every renderable builds one), a world matrix of its own,
a colour and a pick id; the objects are a few pixels each and do not overlap, so the direct path and
the floor must leave the same pixels and ids, which is checked before timing. The figures are the
best frame of each, divided by the number of objects: the per-object cost, and what velk adds to the
floor's. Both take turns, so both see the same machine. Cases follow bench/run.py: `run(repeats)` yields (case, seconds, floor seconds).
"""
import gc
import math
import time

import numpy as np
from OpenGL import GL

from bench import floor_renderables
from quallo.rectanglef import Rectanglef
from quallo.transform import Transform
from quallo.vector3 import Vector3
from quallo.vector4f import Vector4f

OBJECTS = 500
SIZE = 96
COLUMNS = 25


class Scene:
    def __init__(self):
        from velk.host import OrbitCamera
        from velk.opengl.buffers.offscreen_target import OffscreenTarget
        from velk.opengl.context import Context
        from velk.opengl.stage_setup import StageSetup
        from velk.scene.renderable.icosahedron import Icosahedron

        self.context = Context()
        self.stage = StageSetup()
        camera = OrbitCamera(Rectanglef(0, 0, SIZE, SIZE))
        camera.distance = 30000.0
        self.stage.camera = camera
        self.stage.frame_buffer = OffscreenTarget(SIZE, SIZE)
        self.stage.resize(Rectanglef(0, 0, SIZE, SIZE))
        self.objects = []
        floor_objects = []
        for index in range(OBJECTS):
            # A grid in the plane facing the camera (which looks along -x), 25 x 20 cells.
            row, column = divmod(index, COLUMNS)
            position = Vector3(1000.0 + index * 0.001, (column - COLUMNS / 2) * 500.0, (row - 10) * 500.0)
            color = Vector4f(0.2 + 0.6 * (column / COLUMNS), 0.3, 0.9 - 0.03 * row, 0.75)
            renderable = Icosahedron(0, color)
            transform = Transform(position, None, Vector3(150.0, 150.0, 150.0))
            pick_id = float(index + 1)
            self.objects.append((renderable, transform, pick_id))
            program, mesh = gc.get_referents(renderable)[0], gc.get_referents(renderable)[2]
            vertex_array = gc.get_referents(mesh)[0]
            floor_objects.append((program, vertex_array.gl_id, len(mesh.indexbuffer), transform.world_matrix.to_list(),
                                  (color.x, color.y, color.z, color.w), pick_id))
        self.floor_frame = floor_renderables.Frame(floor_objects)
        self.block_point = floor_objects[0][0].uniform_blocks["StageSetupBlock"].binding
        self.stage.param_store.bind()
        self.block_buffer = int(GL.glGetIntegerv(GL.GL_UNIFORM_BUFFER_BINDING))
        self.stage.param_store.unbind()
        self.draw_buffers = int(GL.glGetIntegerv(GL.GL_MAX_DRAW_BUFFERS))

    def direct(self):
        context, stage = self.context, self.stage
        for renderable, transform, pick_id in self.objects:
            renderable.draw(context, stage, transform, pick_id)
        GL.glFinish()

    def listed(self):
        from velk.scene.renderable.back_to_front_list import BackToFrontList
        queue, stage = BackToFrontList(), self.stage
        for renderable, transform, pick_id in self.objects:
            queue.queue_draw(renderable, stage, transform, pick_id)
        queue.draw(self.context)
        GL.glFinish()

    def floor(self):
        self.floor_frame.draw(self.block_point, self.block_buffer, self.draw_buffers)

    def frame(self, step):
        """Run `step` inside a scene pass; the seconds it took."""
        self.context.begin_scene(self.stage)
        # The floor sets state and binds behind the context's back.
        self.context.reset_state()
        GL.glFinish()
        start = time.perf_counter()
        step()
        seconds = time.perf_counter() - start
        self.context.end_scene()
        return seconds

    def picture(self, step):
        self.frame(step)
        target = self.stage.frame_buffer
        ids = [target.get_pixel_id(x, y) for y in range(0, SIZE, 3) for x in range(0, SIZE, 3)]
        return target.color_texture.read_pixels(), ids

    def check(self):
        colours, ids = self.picture(self.direct)
        if self.picture(self.floor) != (colours, ids):
            raise AssertionError("the floor does not draw the pixels and ids the renderables draw")
        if self.picture(self.listed) != (colours, ids):
            raise AssertionError("the back-to-front list does not draw what the direct loop draws")
        drawn = {pick_id for pick_id in ids if pick_id}
        if len(drawn) < OBJECTS // 4:
            raise AssertionError("only %d objects show in the picture" % len(drawn))


def run(repeats):
    scene = Scene()
    scene.check()
    steps = [scene.floor, scene.direct, scene.listed]
    best = [math.inf] * len(steps)
    gc.collect()
    gc.disable()
    try:
        for repeat in range(repeats + 1):
            for index, step in enumerate(steps):
                seconds = scene.frame(step)
                if repeat:
                    best[index] = min(best[index], seconds)
    finally:
        gc.enable()
        scene.context.reset_state()
    floor_seconds, direct_seconds, listed_seconds = best
    for name, seconds in (("direct", direct_seconds), ("back-to-front list", listed_seconds)):
        yield ("%d renderables x 2 draws, %s: %.1f us/object (floor %.1f, +%.1f)"
               % (OBJECTS, name, seconds / OBJECTS * 1e6, floor_seconds / OBJECTS * 1e6,
                  (seconds - floor_seconds) / OBJECTS * 1e6), seconds, floor_seconds)
