#!/usr/bin/python3
"""Render the whole globe scene headlessly through the pane arranger and write it to a PNG.

Two windows, a main view and an inset, each draw the scene from their own camera into a picking
target: the star map, the atmosphere over the Earth's crowned orb and graticule, the ground stations'
sweep volumes, the satellites (icosahedra) with their orbits as timed traces, their trails as ring
lines, their names as glyph lines and the markers as sprites. The interface pass then shows both
windows through overlay cards, with their frames, titles, a status line and the cursor chosen by the
window under the pointer. The pick ids under a few named pixels are printed after the picture.

    tools/run demo [output.png] [--width W] [--height H] [--satellites N]
"""
import argparse
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

from globe_scene import GlobeScene, ScreenText, SceneView, UiSheet  # noqa: E402


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output", nargs="?", default="demo.png")
    parser.add_argument("--width", type=int, default=1280)
    parser.add_argument("--height", type=int, default=800)
    parser.add_argument("--satellites", type=int, default=24)
    return parser.parse_args()


def main():
    arguments = parse_arguments()
    width, height = arguments.width, arguments.height

    from velk.host import HeadlessContext
    gl = HeadlessContext(width, height)
    print("GL: %s, %s" % (gl.renderer, gl.version))

    from quallo.rectanglef import Rectanglef
    from velk.image_file import write_png
    from velk.opengl.context import Context
    from velk.scene.ui.pane_arranger import PaneArranger
    from velk.scene.ui.pointer_status import PointerStatus

    context = Context()
    scene = GlobeScene(arguments.satellites)
    ui = UiSheet()
    text = ScreenText(scene.font)
    arranger = PaneArranger()
    inset_width, inset_height = width * 3 // 10, height * 3 // 8
    main_view = SceneView("Main view", (0, 0, width, height), scene, ui, text,
                          distance=26000.0, azimuth=math.radians(30.0), elevation=math.radians(32.0))
    inset = SceneView("Inset: over the North Pole", (width - inset_width - 24, 24, inset_width, inset_height),
                      scene, ui, text, distance=52000.0, azimuth=math.radians(-60.0), elevation=math.radians(80.0))
    inset.z_pinned = 1
    main_view.status = "velk: %d satellites, %d ground stations, t = %s" % (
        len(scene.satellites), len(scene.stations), scene.clock())
    for window in (inset, main_view):
        arranger.add_window(window)
    application = Rectanglef(0, 0, width, height)
    arranger.resize_application(application)

    # The host's pointer: a press in the main view focuses it (the pinned inset stays in front), then the
    # pointer rests over a satellite of the main view, whose window chooses the cursor.
    target_satellite = scene.satellites[0]
    x, y = main_view.application_pixel(target_satellite.position)
    arranger.on_mouse_press(PointerStatus(1, 0, 0, width // 3, height - 40, 0, 0, 0.0))
    arranger.on_mouse_release(PointerStatus(0, 0, 0, width // 3, height - 40, 0, 0, 0.0))
    arranger.on_mouse_move(PointerStatus(0, 0, 0, x, y, 3, -2, 0.0))
    arranger.on_mouse_wheel(PointerStatus(0, 0, 0, x, y, 0, 0, 0.0))
    print("windows front to back: %s; cursor %d" % (
        ", ".join("%s (z %d%s)" % (w.title, w.z_order, ", focused" if w.has_focus else "") for w in arranger.windows),
        arranger.cursor))
    for window in arranger.windows:
        window.pointer = (x, y, arranger.cursor)

    arranger.draw(context, scene)
    write_png(arguments.output, width, height, 4, gl.read_pixels())
    print("wrote %s (%d x %d)" % (arguments.output, width, height))

    station = scene.stations[0]
    probes = [
        ("space, top left", (4, height - 60)),
        ("the Earth, main view", main_view.application_pixel(scene.earth_probe)),
        ("%s, main view" % target_satellite.name, (x, y)),
        ("%s's sweep volume, main view" % station.name, main_view.application_pixel(station.probe)),
        ("%s's label, main view" % target_satellite.name, main_view.label_pixel(target_satellite)),
        ("the Earth, inset", inset.application_pixel(scene.earth_probe)),
        ("%s, inset" % target_satellite.name, inset.application_pixel(target_satellite.position)),
    ]
    for name, (px, py) in probes:
        window = next((w for w in arranger.windows if w.contains_point(px, py)), None)
        pick_id = window.pick_id_at(px, py) if window is not None else 0.0
        print("pick id at (%4d, %4d), %-34s %-9s %s" % (px, py, name + ":", "%g" % pick_id,
                                                         scene.describe(pick_id)))


if __name__ == "__main__":
    main()
