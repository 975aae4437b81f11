#!/usr/bin/python3
"""Render a small globe scene headlessly and write it to a PNG.

The Earth as a crowned orb with its one-degree graticule, a ground station's sensor volume, a
satellite, and city names with a title in the bundled typeface, drawn back to front from an orbiting
camera into a picking target; the picture shows the target's pick-id attachment as an inset, and the
pick ids under a few pixels are printed after the picture is written.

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
from velk import resource  # noqa: E402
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
        SceneObject(SweepVolume(-1.05, 1.05, 0.25, 1.1, 100.0, 2500.0, 32, 16, True,
                                Vector4f(1.0, 0.62, 0.12, 0.3)), sensor, 3.5),
        SceneObject(Icosahedron(2, Vector4f(0.3, 1.0, 0.45, 1.0)),
                    Transform(satellite, None, Vector3(400.0, 400.0, 400.0)), 4.25),
    ]
    return objects, sensor.world_matrix.transform_point(sweep_point(0.0, 0.7, 1300.0)), satellite


def draw_scene(context, stage, objects, labels):
    """One scene pass: every object through a back-to-front list, farthest first, then the labels."""
    from velk.scene.renderable.back_to_front_list import BackToFrontList
    queue = BackToFrontList()
    context.begin_scene(stage)
    for item in objects:
        queue.queue_draw(item.renderable, stage, item.transform, item.pick_id)
    queue.draw(context)
    labels.draw(context, stage.camera)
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


# Cities on the side of the Earth the camera sees: (name, latitude, longitude in degrees).
CITIES = [("Cairo", 30.04, 31.24), ("Athína", 37.98, 23.73), ("Roma", 41.90, 12.50),
          ("München", 48.14, 11.58), ("Łódź", 51.76, 19.46), ("İstanbul", 41.01, 28.98),
          ("Moskva", 55.75, 37.62), ("Reykjavík", 64.15, -21.94), ("Tromsø", 69.65, 18.96),
          ("Lisboa", 38.72, -9.14), ("Lagos", 6.52, 3.38), ("Nairobi", -1.29, 36.82), ("Dubai", 25.20, 55.27),
          ("Alger", 36.75, 3.06)]
FIRST_LABEL_ID = 100.0


class Labels:
    """City names at their projected points over a marker, and a title at a pixel position in two sizes,
    drawn from the bundled distance-field typeface through one billboard list."""

    def __init__(self):
        from velk.scene.sprites.billboard_list import BillboardList
        from velk.scene.sprites.typeface_sheet import GlyphLine, TypefaceSheet
        self.sheet = TypefaceSheet()
        self.sheet.load_file(resource.get_path("fonts\\dejavu_sans.fnt"))
        self.billboards = BillboardList()
        white, ink = Vector4f(1.0, 1.0, 1.0, 1.0), Vector4f(0.02, 0.02, 0.08, 1.0)
        amber, glow = Vector4f(1.0, 0.8, 0.3, 1.0), Vector4f(1.0, 0.55, 0.1, 0.6)
        no_glow = Vector4f(0.0, 0.0, 0.0, 0.0)
        self.cities = [(GlyphLine(self.sheet, name, 0.4, white, ink, no_glow),
                        GlyphLine(self.sheet, "\u2022", 0.5, amber, ink, no_glow),
                        surface_point(math.radians(latitude), math.radians(longitude), 20.0))
                       for name, latitude, longitude in CITIES]
        self.title = [
            (GlyphLine(self.sheet, "AVENUE of Wavy Text: kerning, Tö Yá", 0.8, white, ink, glow), 16, -12),
            (GlyphLine(self.sheet, "Labels at a pixel position, outline and glow", 0.45, amber, ink, glow),
             20, -62)]

    def draw(self, context, camera):
        from quallo.vector2 import Vector2
        for i, (name, marker, position) in enumerate(self.cities):
            for gl, lift in ((marker, 0), (name, 14)):
                self.billboards.add_glyph_line(gl, camera, position, Vector2(0, lift), 0.0, 0.0,
                                               FIRST_LABEL_ID + i)
        for gl, x, y in self.title:
            self.billboards.add_glyph_line2d(gl, camera, Vector2(x, y), 0.0, 0.0, FIRST_LABEL_ID - 1)
        self.billboards.draw(context, camera, self.sheet.textures[0])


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
    labels = Labels()
    draw_scene(context, stage, objects, labels)
    target = stage.frame_buffer
    picture = compose(context, target, width, height, camera)
    write_png(arguments.output, width, height, 4, picture.color_texture.read_pixels())
    print("wrote %s (%d x %d)" % (arguments.output, width, height))

    probes = [("image centre", (width // 2, height // 2)), ("top-left corner (space)", (0, 0)),
              ("ground station's sensor volume", pixel_of(camera, sensor_middle, width, height)),
              ("satellite", pixel_of(camera, satellite, width, height)),
              ("marker of %s" % CITIES[0][0], pixel_of(camera, labels.cities[0][2], width, height))]
    for name, (x, y) in probes:
        print("pick id at (%4d, %4d), %s: %g" % (x, y, name, target.get_pixel_id(x, y)))


if __name__ == "__main__":
    main()
