#!/usr/bin/python3
"""Render the sky headlessly: the star sphere, the Earth's crowned orb and the air shell over it.

Three pictures, written as PNG files into the output folder (default out/):
    space_day.png          from 21,000 km with the sun behind the camera
    space_terminator.png   from 21,000 km with the sun to the side and a little behind the Earth
    inside_horizon.png     from 25 km above the ground at 30 degrees north, looking at the horizon

    /usr/bin/python3 tools/sky_pictures.py [output folder] [--width W] [--height H]
"""
import argparse
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

from quallo.rectanglef import Rectanglef  # noqa: E402
from quallo.transform import Transform  # noqa: E402
from quallo.vector3 import Vector3  # noqa: E402
from quallo.vector3f import Vector3f  # noqa: E402
from quallo.vector4f import Vector4f  # noqa: E402
from velk.host import HeadlessContext, OrbitCamera  # noqa: E402
from velk.image_file import write_png  # noqa: E402
from velk.scene.earth import EARTH_ECCENTRICITY, EARTH_RADIUS  # noqa: E402


def unit(x, y, z):
    return Vector3(x, y, z).normalize()


def from_space(camera):
    camera.distance = 21000.0
    camera.azimuth = 0.3
    camera.elevation = 0.35
    camera.near_plane = 1.0
    camera.far_plane = 1.0e6


def space_direction():
    return unit(math.cos(0.35) * math.cos(0.3), math.cos(0.35) * math.sin(0.3), math.sin(0.35))


def sun_behind_camera():
    return space_direction().add(Vector3(0.2, -0.3, 0.1)).normalize()


def sun_at_the_side():
    return Vector3(-math.sin(0.3), math.cos(0.3), 0.0).add(space_direction().multiply(-0.35)).normalize()


def near_the_ground(camera):
    latitude, height, look_up = math.radians(30.0), 25.0, 0.05
    e2 = EARTH_ECCENTRICITY ** 2
    n = EARTH_RADIUS / math.sqrt(1.0 - e2 * math.sin(latitude) ** 2)
    eye = Vector3((n + height) * math.cos(latitude), 0.0, (n * (1.0 - e2) + height) * math.sin(latitude))
    north = Vector3(-math.sin(latitude), 0.0, math.cos(latitude))
    up = Vector3(math.cos(latitude), 0.0, math.sin(latitude))
    look = north.multiply(math.cos(look_up)).add(up.multiply(math.sin(look_up))).normalize()
    camera.target = eye.add(look.multiply(100.0))
    camera.distance = 100.0
    camera.elevation = math.asin(-look.z)
    camera.azimuth = math.atan2(-look.y, -look.x)
    camera.near_plane = 0.01
    camera.far_plane = 1.0e5
    camera.fov_y = math.radians(70.0)


def sun_high_in_the_west():
    return unit(math.cos(math.radians(30.0)) - 0.3, 0.3, math.sin(math.radians(30.0)) + 0.5)


VIEWS = [("space_day", from_space, sun_behind_camera), ("space_terminator", from_space, sun_at_the_side),
         ("inside_horizon", near_the_ground, sun_high_in_the_west)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output", nargs="?", default="out")
    parser.add_argument("--width", type=int, default=1024)
    parser.add_argument("--height", type=int, default=768)
    arguments = parser.parse_args()
    width, height = arguments.width, arguments.height
    gl = HeadlessContext()  # noqa: F841 (current while it lives)
    from velk.opengl.buffers.offscreen_target import OffscreenTarget
    from velk.opengl.context import Context
    from velk.opengl.stage_setup import StageSetup
    from velk.scene.renderable.air_shell import AirShell
    from velk.scene.renderable.crowned_orb import CrownedOrb
    from velk.scene.renderable.stars import Stars

    context = Context()
    stars, shell = Stars(), AirShell()
    earth = CrownedOrb(EARTH_ECCENTRICITY, EARTH_RADIUS, 5, Vector4f(0.12, 0.3, 0.2, 1.0))
    os.makedirs(arguments.output, exist_ok=True)
    for name, place_camera, sun in VIEWS:
        stage = StageSetup()
        camera = OrbitCamera(Rectanglef(0, 0, width, height))
        place_camera(camera)
        stage.camera = camera
        stage.frame_buffer = OffscreenTarget(width, height)
        stage.clear_state.color = Vector4f(0.0, 0.0, 0.0, 1.0)
        stage.resize(Rectanglef(0, 0, width, height))
        direction = sun()
        shell.sun_direction = Vector3f(direction.x, direction.y, direction.z)
        context.begin_scene(stage)
        stars.draw(context, stage, Transform(camera.eye), 1.0)
        earth.draw(context, stage, Transform(), 2.0)
        shell.draw(context, stage, Transform(), 3.0)
        context.end_scene()
        # The colour attachment's alpha holds the shell's coverage; the picture is opaque.
        pixels = bytearray(stage.frame_buffer.color_texture.read_pixels())
        pixels[3::4] = b"\xff" * (width * height)
        path = os.path.join(arguments.output, name + ".png")
        write_png(path, width, height, 4, bytes(pixels))
        print("wrote %s" % path)


if __name__ == "__main__":
    main()
