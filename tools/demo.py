#!/usr/bin/python3
"""Render a small globe scene headlessly and write it to a PNG.

The Earth as a crowned orb, its one-degree graticule, a ground station's sensor volume, a
satellite's view pyramid and city names with a title in the bundled typeface, seen from an orbiting
camera through a picking target; the pick ids under a few pixels are printed after the picture is
written.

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
from quallo.ds_math import to_matrix4ds  # noqa: E402
from velk import resource  # noqa: E402
from velk.host import HeadlessContext, OrbitCamera  # noqa: E402
from velk.image_file import write_png  # noqa: E402

EARTH_RADIUS = 6378.137
EARTH_ECCENTRICITY = 0.0818191908426
GL_TRIANGLES, GL_LINES, GL_LEQUAL, GL_FLOAT = 0x0004, 0x0001, 0x0203, 0x1406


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


def position_array(mesh):
    """A vertex array over the high and low position parts that lead every mesh record."""
    from velk.opengl.buffers.vertex_array import VertexArray, VertexAttribute, VertexDescription
    description = VertexDescription()
    description.add_attribute(VertexAttribute(mesh.mesh_store, 0, 3, GL_FLOAT, False, 0))
    description.add_attribute(VertexAttribute(mesh.mesh_store, 1, 3, GL_FLOAT, False, 12))
    return VertexArray(description, mesh.indexbuffer)


class Drawable:
    """One mesh drawn with the demo's program: its placement, colour, pick id and raster state.

    The drawables share one program; each sets every uniform it reads before it draws.
    """

    def __init__(self, program, mesh, transform, color, pick_id, primitive=GL_TRIANGLES):
        from velk.opengl.pass_setup import PassSetup
        from velk.opengl.raster_config.raster_config import RasterConfig
        self.mesh, self.transform, self.primitive = mesh, transform, primitive
        self.color, self.pick_id = color, pick_id
        self.program = program
        config = RasterConfig()
        config.depth_test.enabled = True
        config.depth_test.function = GL_LEQUAL
        self.vertex_array = position_array(mesh)
        self.pass_setup = PassSetup(config, self.program, self.vertex_array)

    def draw(self, context, stage_setup):
        self.program.uniform_blocks["StageSetupBlock"].bind(stage_setup.param_store)
        world = to_matrix4ds(self.transform.world_matrix)
        self.program.uniforms["u_world_hi"].value = world.hi
        self.program.uniforms["u_world_lo"].value = world.lo
        self.program.uniforms["u_color"].value = self.color
        self.program.uniforms["u_id"].value = self.pick_id
        context.draw(self.primitive, len(self.mesh.indexbuffer), self.pass_setup)
        self.vertex_array.unbind()


def build_scene():
    from velk.opengl.glsl.program import Program
    from velk.scene.geometry.crowned_orb_mesh import CrownedOrbMesh
    from velk.scene.geometry.graticule_mesh import GraticuleMesh
    from velk.scene.geometry.sweep_volume_mesh import SweepVolumeMesh
    from velk.scene.geometry.view_pyramid_mesh import ViewPyramidMesh

    up = Vector3(0, 1, 0)
    station = surface_point(math.radians(48.0), math.radians(11.0))
    station_up = Vector3(station.x, station.y, station.z).normalize()
    satellite = surface_point(math.radians(20.0), math.radians(35.0), 9000.0)

    # The sensor's y axis points to the local vertical; its field spans 120 by 60 degrees.
    sensor = Transform(station, rotation_between(up, station_up))
    # The satellite's camera opens along its +z, which is turned to face the Earth's centre.
    nadir = Vector3(-satellite.x, -satellite.y, -satellite.z).normalize()
    camera_mount = Transform(satellite, rotation_between(Vector3(0, 0, 1), nadir))

    program = Program("demo\\mesh_vs.glsl", "demo\\mesh_fs.glsl", None)
    return [
        Drawable(program, CrownedOrbMesh(EARTH_ECCENTRICITY, EARTH_RADIUS, 5), Transform(),
                 Vector4f(0.16, 0.36, 0.72, 1.0), 1.0),
        Drawable(program, GraticuleMesh(EARTH_ECCENTRICITY, EARTH_RADIUS * 1.0015), Transform(),
                 Vector4f(0.3, 0.45, 0.7, 1.0), 2.0, primitive=GL_LINES),
        Drawable(program, SweepVolumeMesh(-1.05, 1.05, 0.25, 1.1, 100.0, 2500.0, 32, 16, True), sensor,
                 Vector4f(1.0, 0.62, 0.12, 1.0), 3.5),
        Drawable(program, ViewPyramidMesh.create_from_fov_aspect(math.radians(25.0), 1.5, 200.0, 5500.0),
                 camera_mount, Vector4f(0.3, 1.0, 0.45, 1.0), 4.25),
    ], sensor.world_matrix.transform_point(sweep_point(0.0, 0.7, 1300.0)), satellite.add(nadir.multiply(2800.0))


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
    resource.add_search_path(os.path.join(HERE, "demo_data"))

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

    drawables, sensor_middle, pyramid_middle = build_scene()
    labels = Labels()
    context.begin_scene(stage)
    for drawable in drawables:
        drawable.draw(context, stage)
    labels.draw(context, camera)
    context.end_scene()

    target = stage.frame_buffer
    write_png(arguments.output, width, height, 4, target.color_texture.read_pixels())
    print("wrote %s (%d x %d)" % (arguments.output, width, height))

    probes = [("image centre", (width // 2, height // 2)), ("top-left corner (space)", (0, 0)),
              ("ground station's sensor volume", pixel_of(camera, sensor_middle, width, height)),
              ("satellite's view pyramid", pixel_of(camera, pyramid_middle, width, height)),
              ("marker of %s" % CITIES[0][0], pixel_of(camera, labels.cities[0][2], width, height))]
    for name, (x, y) in probes:
        print("pick id at (%4d, %4d), %s: %g" % (x, y, name, target.get_pixel_id(x, y)))


if __name__ == "__main__":
    main()
