#!/usr/bin/python3
"""Render a small globe scene headlessly and write it to a PNG.

The Earth as a crowned orb with its one-degree graticule, a ground station's sensor volume and a
satellite, drawn back to front from an orbiting camera into a picking target, with the satellite's
orbit and ground track and a second satellite's trail over them; the picture shows the
target's pick-id attachment as an inset, and the pick ids under a few pixels are printed after the
picture is written.

    tools/run demo [output.png] [--width W] [--height H]
"""
import argparse
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

from quallo.quaternion import Quaternion  # noqa: E402
from quallo.rectanglef import Rectanglef  # noqa: E402
from quallo.transform import Transform  # noqa: E402
from quallo.vector3 import Vector3  # noqa: E402
from quallo.vector4f import Vector4f  # noqa: E402
from velk.host import HeadlessContext, OrbitCamera  # noqa: E402
from velk.image_file import write_png  # noqa: E402

EARTH_RADIUS = 6378.137
EARTH_ECCENTRICITY = 0.0818191908426


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output", nargs="?", default="demo.png")
    parser.add_argument("--width", type=int, default=1024)
    parser.add_argument("--height", type=int, default=768)
    return parser.parse_args()


def surface_point(latitude, longitude, height=0.0):
    """Geodetic latitude/longitude (radians) and height (km) on the Earth ellipsoid, z polar."""
    e2 = EARTH_ECCENTRICITY ** 2
    n = EARTH_RADIUS / math.sqrt(1.0 - e2 * math.sin(latitude) ** 2)
    return Vector3((n + height) * math.cos(latitude) * math.cos(longitude),
                   (n + height) * math.cos(latitude) * math.sin(longitude),
                   (n * (1.0 - e2) + height) * math.sin(latitude))


def rotation_between(source, target):
    """The shortest rotation that turns unit vector `source` into unit vector `target`."""
    axis = source.cross(target)
    angle = math.acos(max(-1.0, min(1.0, source.dot(target))))
    if axis.magnitude() < 1e-12:
        return Quaternion()
    return Quaternion.from_axis_angle(axis.normalize(), angle)


class SceneObject:
    """A renderable placed in the scene with its pick id."""

    def __init__(self, renderable, transform, pick_id):
        self.renderable, self.transform, self.pick_id = renderable, transform, pick_id


def build_scene():
    """The scene's objects, and two points to probe for pick ids: inside the sensor volume and at the
    satellite."""
    from velk.scene.renderable.crowned_orb import CrownedOrb
    from velk.scene.renderable.graticule import Graticule
    from velk.scene.renderable.icosahedron import Icosahedron
    from velk.scene.renderable.sweep_volume import SweepVolume

    up = Vector3(0, 1, 0)
    station = surface_point(math.radians(48.0), math.radians(11.0))
    station_up = Vector3(station.x, station.y, station.z).normalize()
    satellite = surface_point(math.radians(20.0), math.radians(35.0), 9000.0)
    # The sensor's y axis points to the local vertical; its field spans 120 by 60 degrees.
    sensor = Transform(station, rotation_between(up, station_up))
    earth = Transform()
    # The back-to-front list replays calls of equal depth latest first: the graticule, queued before
    # the Earth at the same place, is drawn over it. Its fill is fully transparent: only the grid shows.
    objects = [
        SceneObject(Graticule(EARTH_ECCENTRICITY, EARTH_RADIUS, Vector4f(0.55, 0.7, 0.95, 0.0)), earth, 2.0),
        SceneObject(CrownedOrb(EARTH_ECCENTRICITY, EARTH_RADIUS, 5, Vector4f(0.16, 0.36, 0.72, 1.0)), earth, 1.0),
        SceneObject(SweepVolume(-1.05, 1.05, 0.25, 1.1, 100.0, 2500.0, 16, 8, True,
                                Vector4f(1.0, 0.62, 0.12, 0.3)), sensor, 3.5),
        SceneObject(Icosahedron(2, Vector4f(0.3, 1.0, 0.45, 1.0)),
                    Transform(satellite, None, Vector3(400.0, 400.0, 400.0)), 4.25),
    ]
    return objects, sensor.world_matrix.transform_point(sweep_point(0.0, 0.7, 1300.0)), satellite


def orbit_point(satellite, along, angle):
    """The point `angle` radians along the circular orbit through `satellite` that heads for `along`."""
    radius = satellite.magnitude()
    towards = satellite.normalize()
    ahead = along.subtract(towards.multiply(along.dot(towards))).normalize()
    return towards.multiply(radius * math.cos(angle)).add(ahead.multiply(radius * math.sin(angle)))


def build_lines(satellite):
    """The satellite's last revolution, fading with age, the ground track of its last hours under the
    turning Earth, and the trail of a second satellite in a low orbit: each a draw(context,
    stage_setup). Lines are drawn over the scene, so the ground track is kept to the near side."""
    from velk.scene.lines.ring_trace_store import CyclicLine
    from velk.scene.lines.timed_trace_set import TimedTraceSet
    heading = Vector3(-0.3, 0.4, 0.85)
    traces = TimedTraceSet()
    # Time values run from 0, a revolution ago, to 1 at the satellite: with the offset at 1 the orbit
    # behind it fades out over one revolution.
    traces.time_offset = 1.0
    steps = 360
    for i in range(steps + 1):
        point = orbit_point(satellite, heading, 2.0 * math.pi * (i - steps) / steps)
        add = traces.begin_line if i == 0 else traces.end_line if i == steps else traces.add_to_line
        add(point, Vector4f(1.0, 0.85, 0.3, 1.0), Vector4f(0.35, 0.2, 0.0, 1.0), i / steps, 4.0, 5.0)
    for i in range(steps + 1):
        angle = 0.4 * 2.0 * math.pi * (i - steps) / steps
        point = orbit_point(satellite, heading, angle)
        # The Earth turns a sixteenth of a turn under one revolution.
        longitude = math.atan2(point.y, point.x) + angle / 16.0
        latitude = math.asin(point.z / point.magnitude())
        add = traces.begin_line if i == 0 else traces.end_line if i == steps else traces.add_to_line
        add(surface_point(latitude, longitude, 15.0), Vector4f(1.0, 0.35, 0.3, 1.0), Vector4f(0.2, 0.0, 0.0, 1.0),
            1.0, 3.0, 6.0)
    low = surface_point(math.radians(-25.0), math.radians(70.0), 1500.0)
    trail = CyclicLine(90)
    trail.width = 6.0
    for i in range(120):
        trail.add_to_line(orbit_point(low, Vector3(0.2, -0.1, 1.0), math.radians(0.75 * i)),
                          Vector4f(0.3, 0.95, 1.0, 1.0), Vector4f(1.0, 1.0, 1.0, 1.0), 7.0)
    return [traces.draw, lambda context, stage: trail.draw(context, stage, Transform())]


def draw_scene(context, stage, objects, lines=()):
    """One scene pass: every object through a back-to-front list, farthest first, then the lines."""
    from velk.scene.renderable.back_to_front_list import BackToFrontList
    queue = BackToFrontList()
    context.begin_scene(stage)
    for item in objects:
        queue.queue_draw(item.renderable, stage, item.transform, item.pick_id)
    queue.draw(context)
    for draw in lines:
        draw(context, stage)
    context.end_scene()


def compose(context, scene_target, width, height, camera):
    """The final picture: the scene's colour, with its pick-id attachment as an inset in the upper
    right corner (objects red, nothing black)."""
    from velk.opengl.buffers.offscreen_target import OffscreenTarget
    from velk.opengl.stage_setup import StageSetup
    from velk.scene.display.cover_card import CoverCard
    from velk.scene.display.overlay_card import OverlayCard
    stage = StageSetup()
    stage.frame_buffer = OffscreenTarget(width, height)
    # The cover card keeps the target's alpha: an opaque picture needs an opaque clear.
    stage.clear_state.color = Vector4f(0.0, 0.0, 0.0, 1.0)
    context.begin_scene(stage)
    CoverCard().draw(scene_target.color_texture, context, camera)
    OverlayCard(0.73, 0.72, 0.25, 0.25).draw(scene_target.id_texture, context, camera)
    context.end_scene()
    return stage.frame_buffer


def sweep_point(azimuth, elevation, range_):
    """A point of a sweep volume's own frame: y up, azimuth 0 along -x."""
    return Vector3(-math.cos(elevation) * math.cos(azimuth) * range_, math.sin(elevation) * range_,
                   math.cos(elevation) * math.sin(azimuth) * range_)


def pixel_of(camera, point, width, height):
    ndc = camera.view_projection.transform_point(point)
    return int((ndc.x + 1.0) * 0.5 * width), int((1.0 - ndc.y) * 0.5 * height)


def main():
    arguments = parse_arguments()
    width, height = arguments.width, arguments.height
    gl = HeadlessContext()
    print("GL: %s, %s" % (gl.renderer, gl.version))

    from velk.opengl.buffers.offscreen_target import OffscreenTarget
    from velk.opengl.context import Context
    from velk.opengl.stage_setup import StageSetup

    context = Context()
    stage = StageSetup()
    camera = OrbitCamera(Rectanglef(0, 0, width, height))
    camera.distance = 21000.0
    camera.azimuth = math.radians(25.0)
    camera.elevation = math.radians(28.0)
    camera.near_plane = 1.0
    camera.far_plane = 1.0e6
    stage.camera = camera
    stage.frame_buffer = OffscreenTarget(width, height)
    stage.clear_state.color = Vector4f(0.01, 0.01, 0.03, 1.0)
    stage.resize(Rectanglef(0, 0, width, height))

    objects, sensor_middle, satellite = build_scene()
    draw_scene(context, stage, objects, build_lines(satellite))
    target = stage.frame_buffer
    picture = compose(context, target, width, height, camera)
    write_png(arguments.output, width, height, 4, picture.color_texture.read_pixels())
    print("wrote %s (%d x %d)" % (arguments.output, width, height))

    probes = [("image centre", (width // 2, height // 2)), ("top-left corner (space)", (0, 0)),
              ("ground station's sensor volume", pixel_of(camera, sensor_middle, width, height)),
              ("satellite", pixel_of(camera, satellite, width, height))]
    for name, (x, y) in probes:
        print("pick id at (%4d, %4d), %s: %g" % (x, y, name, target.get_pixel_id(x, y)))


if __name__ == "__main__":
    main()
