#!/usr/bin/python3
"""Render text headlessly with the bundled typeface, to look at how labels sit on the globe.

Written as PNG files into the output folder (default out/):
    labels_on_globe.png   city names over markers at their projected points on the Earth, and a title
                          at a pixel position in two sizes with outline and glow
    typeface_lines.png    every printable ASCII and Latin-1 character at three scales, fill only, and a
                          line of kerning pairs with and without outline

    /usr/bin/python3 tools/text_pictures.py [output folder] [--width W] [--height H]
"""
import argparse
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, HERE)

from globe_scene import EARTH_ECCENTRICITY, EARTH_RADIUS, surface_point  # noqa: E402
from quallo.rectanglef import Rectanglef  # noqa: E402
from quallo.transform import Transform  # noqa: E402
from quallo.vector2 import Vector2  # noqa: E402
from quallo.vector4f import Vector4f  # noqa: E402
from velk import resource  # noqa: E402
from velk.host import HeadlessContext, OrbitCamera  # noqa: E402
from velk.image_file import write_png  # noqa: E402

# Cities on the side of the Earth the camera sees: (name, latitude, longitude in degrees).
CITIES = [("Cairo", 30.04, 31.24), ("Athína", 37.98, 23.73), ("Roma", 41.90, 12.50),
          ("München", 48.14, 11.58), ("Łódź", 51.76, 19.46), ("İstanbul", 41.01, 28.98),
          ("Moskva", 55.75, 37.62), ("Reykjavík", 64.15, -21.94), ("Tromsø", 69.65, 18.96),
          ("Lisboa", 38.72, -9.14), ("Lagos", 6.52, 3.38), ("Nairobi", -1.29, 36.82), ("Dubai", 25.20, 55.27),
          ("Alger", 36.75, 3.06)]

WHITE, INK = Vector4f(1.0, 1.0, 1.0, 1.0), Vector4f(0.02, 0.02, 0.08, 1.0)
AMBER, GLOW = Vector4f(1.0, 0.8, 0.3, 1.0), Vector4f(1.0, 0.55, 0.1, 0.6)
NONE = Vector4f(0.0, 0.0, 0.0, 0.0)


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output", nargs="?", default="out")
    parser.add_argument("--width", type=int, default=1024)
    parser.add_argument("--height", type=int, default=768)
    return parser.parse_args()


class Pass:
    """A picking target of the picture's size with an orbiting camera looking at Europe and Africa."""

    def __init__(self, width, height):
        from velk.opengl.buffers.offscreen_target import OffscreenTarget
        from velk.opengl.context import Context
        from velk.opengl.stage_setup import StageSetup
        self.width, self.height = width, height
        self.context = Context()
        self.stage = StageSetup()
        self.camera = OrbitCamera(Rectanglef(0, 0, width, height))
        self.camera.distance = 21000.0
        self.camera.azimuth = math.radians(25.0)
        self.camera.elevation = math.radians(28.0)
        self.stage.camera = self.camera
        self.stage.frame_buffer = OffscreenTarget(width, height)
        self.stage.clear_state.color = Vector4f(0.01, 0.01, 0.03, 1.0)
        self.stage.resize(Rectanglef(0, 0, width, height))

    def write(self, path):
        write_png(path, self.width, self.height, 4, self.stage.frame_buffer.color_texture.read_pixels())
        print("wrote %s" % path)


def labels_on_globe(picture, sheet, path):
    from velk.scene.renderable.crowned_orb import CrownedOrb
    from velk.scene.renderable.graticule import Graticule
    from velk.scene.sprites.billboard_list import BillboardList
    from velk.scene.sprites.typeface_sheet import GlyphLine
    earth = CrownedOrb(EARTH_ECCENTRICITY, EARTH_RADIUS, 5, Vector4f(0.16, 0.36, 0.72, 1.0))
    graticule = Graticule(EARTH_ECCENTRICITY, EARTH_RADIUS, Vector4f(0.3, 0.45, 0.7, 0.0))
    billboards = BillboardList()
    cities = [(GlyphLine(sheet, name, 0.4, WHITE, INK, NONE),
               GlyphLine(sheet, "\u2022", 0.5, AMBER, INK, NONE),
               surface_point(math.radians(latitude), math.radians(longitude), 20.0))
              for name, latitude, longitude in CITIES]
    title = [(GlyphLine(sheet, "AVENUE of Wavy Text: kerning, Tö Yá", 0.8, WHITE, INK, GLOW), 16, -12),
             (GlyphLine(sheet, "Labels at a pixel position, outline and glow", 0.45, AMBER, INK, GLOW), 20, -62)]

    picture.context.begin_scene(picture.stage)
    earth.draw(picture.context, picture.stage, Transform(), 1.0)
    graticule.draw(picture.context, picture.stage, Transform(), 2.0)
    for i, (name, marker, position) in enumerate(cities):
        for gl, lift in ((marker, 0), (name, 14)):
            billboards.add_glyph_line(gl, picture.camera, position, Vector2(0, lift), 0.0, 0.0, 100.0 + i)
    for gl, x, y in title:
        billboards.add_glyph_line2d(gl, picture.camera, Vector2(x, y), 0.0, 0.0, 99.0)
    billboards.draw(picture.context, picture.camera, sheet.textures[0])
    picture.context.end_scene()
    picture.write(path)


def typeface_lines(picture, sheet, path):
    from velk.scene.sprites.billboard_list import BillboardList
    from velk.scene.sprites.typeface_sheet import GlyphLine
    billboards = BillboardList()
    ascii_ = "".join(chr(c) for c in range(33, 127))
    latin1 = "".join(chr(c) for c in range(161, 256) if c != 173)
    characters = ascii_ + latin1
    y = -10
    for scaling in (0.3, 0.45, 0.7):
        per_line = int(33 / scaling)
        for start in range(0, len(characters), per_line):
            line = characters[start:start + per_line]
            billboards.add_glyph_line2d(GlyphLine(sheet, line, scaling, WHITE, NONE, NONE), picture.camera,
                                        Vector2(12, y), 0.0, 0.0, 1.0)
            y -= int(60 * scaling)
    for outline in (NONE, INK):
        pairs = GlyphLine(sheet, "AV Te To Wa Yo LT P. F, VA av", 0.9, AMBER, outline, NONE)
        billboards.add_glyph_line2d(pairs, picture.camera, Vector2(12, y), 0.0, 0.0, 1.0)
        y -= 60
    picture.context.begin_scene(picture.stage)
    billboards.draw(picture.context, picture.camera, sheet.textures[0])
    picture.context.end_scene()
    picture.write(path)


def main():
    arguments = parse_arguments()
    gl = HeadlessContext()  # noqa: F841 (current while it lives)
    from velk.scene.sprites.typeface_sheet import TypefaceSheet
    sheet = TypefaceSheet()
    sheet.load_file(resource.get_path("fonts\\dejavu_sans.fnt"))
    os.makedirs(arguments.output, exist_ok=True)
    picture = Pass(arguments.width, arguments.height)
    labels_on_globe(picture, sheet, os.path.join(arguments.output, "labels_on_globe.png"))
    typeface_lines(picture, sheet, os.path.join(arguments.output, "typeface_lines.png"))


if __name__ == "__main__":
    main()
