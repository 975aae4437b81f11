"""One air shell draw per frame (refresh and upload of its parameter block, then the draw), through velk
beside the same GL calls issued from plain C++.

The shell is seen from space into an 8 x 8 target, so that the frame's fixed costs and the vertex stage
of the shell's mesh are measured rather than the scattering in the fragment stage. Velk draws in a
Cython loop, as a scene's renderable list does, and in a Python loop, as a host calling draw itself
would; the floor uses the shell's own program, vertex array and buffers.

Before timing, a short run of each draws into the same cleared target and the pixels are compared.
Velk and floor runs take turns, so both see the same machine; the best run of each counts.
Cases follow bench/run.py: `run(repeats)` yields (case, best seconds, floor seconds).
"""
import math

from OpenGL import GL

from bench import air_shell_draws, floor_air_shell
from bench.timing import best_times
from quallo.ds_math import to_matrix4ds
from quallo.rectanglef import Rectanglef
from quallo.transform import Transform
from quallo.vector3f import Vector3f

DRAWS = 50
CHECK_DRAWS = 3
SIZE = 8
PICK_ID = 7.0
SUN = (1.0, 0.2, 0.3)


def python_draws(shell, context, stage, transform, pick_id, draws):
    for _ in range(draws):
        shell.draw(context, stage, transform, pick_id)
    GL.glFinish()


class Scene:
    """The shell, its stage setup seen from 21,000 km, the context and the target both sides draw with."""

    def __init__(self):
        from velk.host import OrbitCamera
        from velk.opengl.buffers.frame_buffer import FrameBuffer
        from velk.opengl.buffers.texture import TextureParameters2D
        from velk.opengl.clear_state import ClearState
        from velk.opengl.context import Context
        from velk.opengl.stage_setup import StageSetup
        from velk.scene.renderable.air_shell import AirShell

        self.context = Context()
        self.clear_state = ClearState()
        self.target = FrameBuffer(SIZE, SIZE)
        self.target.setup()
        self.target.add_color_attachment("color", TextureParameters2D.NEAREST_CLAMP, GL.GL_RGBA8, GL.GL_RGBA,
                                         GL.GL_UNSIGNED_BYTE)
        self.stage = StageSetup()
        camera = OrbitCamera(Rectanglef(0, 0, SIZE, SIZE))
        camera.distance = 21000.0
        camera.azimuth = math.radians(20.0)
        camera.elevation = math.radians(15.0)
        camera.update()
        self.stage.camera = camera
        self.stage.apply()
        self.shell = AirShell()
        self.shell.sun_direction = Vector3f(*SUN)
        self.transform = Transform()
        world = to_matrix4ds(self.transform.world_matrix)
        self.world_hi, self.world_lo = world.hi.to_list(), world.lo.to_list()
        eye = camera.eye.to_float()
        self.eye = (eye.x, eye.y, eye.z)

    def read_names(self):
        """After one draw into the bound target, which attaches the shell's blocks and settles its
        uniforms: the GL names the floor draws with."""
        self.shell.draw(self.context, self.stage, self.transform, PICK_ID)
        self.names, self.block = air_shell_draws.floor_names(self.shell, self.stage)

    def velk_cython(self, draws):
        air_shell_draws.draw(self.shell, self.context, self.stage, self.transform, PICK_ID, draws)

    def velk_python(self, draws):
        python_draws(self.shell, self.context, self.stage, self.transform, PICK_ID, draws)

    def floor(self, draws):
        floor_air_shell.draws(self.names, self.world_hi, self.world_lo, PICK_ID, SUN, self.eye, self.block, draws)

    def fresh_start(self):
        """Forget the context's shadow (the floor changes GL behind it) and let queued work finish."""
        self.context.reset_state()
        GL.glFinish()

    def pixels_after(self, draw):
        self.fresh_start()
        self.context.clear(self.clear_state)
        draw(CHECK_DRAWS)
        return GL.glReadPixels(0, 0, SIZE, SIZE, GL.GL_RGBA, GL.GL_UNSIGNED_BYTE)

    def check_same_pixels(self, name, velk_draw):
        velk_pixels = self.pixels_after(velk_draw)
        if self.pixels_after(self.floor) != velk_pixels:
            raise AssertionError("the floor does not draw the pixels velk's %s loop draws" % name)
        if velk_pixels == bytes(len(velk_pixels)):
            raise AssertionError("the shell drew nothing into the target")


def run(repeats):
    scene = Scene()
    scene.target.begin()
    try:
        scene.read_names()
        loops = (("Cython", scene.velk_cython), ("Python", scene.velk_python))
        for name, loop in loops:
            scene.check_same_pixels(name, loop)
        floor_seconds, *seconds = best_times(scene, [scene.floor] + [loop for _, loop in loops], repeats, DRAWS)
        for (name, _), velk_seconds in zip(loops, seconds):
            yield ("air shell, %d indices, %s loop: %.1f us/draw, floor %.1f" % (
                scene.names["index_count"], name, velk_seconds / DRAWS * 1e6, floor_seconds / DRAWS * 1e6),
                velk_seconds, floor_seconds)
    finally:
        scene.fresh_start()
        scene.target.end()
