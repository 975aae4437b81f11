"""A small scene for the renderable tests: a context, a stage setup with a picking target and an orbit
camera, and the uniforms a drawn program holds, read back from GL."""
import gc
import math

import numpy as np
from OpenGL import GL

from quallo.rectanglef import Rectanglef
from quallo.vector3 import Vector3
from quallo.vector4f import Vector4f
from velk.host import OrbitCamera
from velk.opengl.buffers.offscreen_target import OffscreenTarget
from velk.opengl.context import Context
from velk.opengl.stage_setup import StageSetup
from velk.scene.earth import EARTH_ECCENTRICITY, EARTH_RADIUS

WIDTH = HEIGHT = 64


class RecordingContext(Context):
    """A draw context that notes every draw it is asked for, then draws it."""

    def __init__(self):
        self.calls = []

    def draw(self, primitive, count, pass_setup):
        self.calls.append((primitive, count, pass_setup))
        Context.draw(self, primitive, count, pass_setup)


def stage_setup(distance=20000.0, azimuth=0.0, elevation=0.0, target=None):
    """A stage setup drawing into a WIDTH x HEIGHT picking target, its camera looking at `target` (the
    origin) from `distance` km along the azimuth and elevation given (radians)."""
    stage = StageSetup()
    camera = OrbitCamera(Rectanglef(0, 0, WIDTH, HEIGHT))
    camera.distance = distance
    camera.azimuth = azimuth
    camera.elevation = elevation
    if target is not None:
        camera.target = target
    stage.camera = camera
    stage.frame_buffer = OffscreenTarget(WIDTH, HEIGHT)
    stage.clear_state.color = Vector4f(0.0, 0.0, 0.0, 1.0)
    stage.resize(Rectanglef(0, 0, WIDTH, HEIGHT))
    return stage


def fields(renderable):
    """The renderable's object fields in declaration order, as the cycle collector sees them."""
    return gc.get_referents(renderable)


def current_uniform(name, count):
    """`count` floats of uniform `name` of the program GL has current."""
    program = int(GL.glGetIntegerv(GL.GL_CURRENT_PROGRAM))
    data = (GL.GLfloat * count)()
    GL.glGetUniformfv(program, GL.glGetUniformLocation(program, name), data)
    return np.array(data, dtype=np.float32)


def colour_at(stage, x, y):
    """RGBA bytes of the stage's target at `x` from the left and `y` from the top."""
    pixels = np.frombuffer(stage.frame_buffer.color_texture.read_pixels(), np.uint8).reshape(HEIGHT, WIDTH, 4)
    return pixels[HEIGHT - 1 - y, x]


def save_picture(stage, path):
    from velk.image_file import write_png
    write_png(str(path), WIDTH, HEIGHT, 4, stage.frame_buffer.color_texture.read_pixels())


def angle(degrees):
    return math.radians(degrees)


def origin():
    return Vector3(0.0, 0.0, 0.0)
