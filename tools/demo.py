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

from globe_scene import EARTH_RADIUS, TRAIL_SPAN, GlobeScene, InfoPanel, ScreenText, SceneView, UiSheet  # noqa: E402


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
    target_satellite = scene.satellites[0]
    side = width * 3 // 10
    main_view = SceneView("Main view", (0, 0, width - side, height), scene, ui, text,
                          distance=26000.0, azimuth=math.radians(30.0), elevation=math.radians(32.0))
    main_view.status = "velk: %d satellites, %d ground stations, t = %s" % (
        len(scene.satellites), len(scene.stations), scene.clock())
    # The close-up looks at the satellite from above it, a little aside, with the Earth behind.
    position = target_satellite.position
    inset = SceneView("Close-up: %s" % target_satellite.name, (width - side, 0, side, height // 2), scene, ui, text,
                      distance=2500.0, azimuth=math.atan2(position.y, position.x) + 0.5,
                      elevation=math.asin(position.z / position.magnitude()) + 0.3, target=position)
    minutes = target_satellite.period / 60.0
    panel = InfoPanel((width - side, height // 2, side, height - height // 2), ui, text, [
        target_satellite.name,
        "altitude %.0f km" % (target_satellite.radius - EARTH_RADIUS),
        "inclination %.1f deg" % math.degrees(target_satellite.inclination),
        "period %.1f min" % minutes,
        "trail: the last %.1f min" % (minutes * TRAIL_SPAN),
    ])
    panel.z_pinned = 1
    for window in (main_view, inset, panel):
        arranger.add_window(window)
    application = Rectanglef(0, 0, width, height)
    arranger.resize_application(application)

    # A first frame fills the windows' picking targets. Then the host's pointer: a press in the close-up
    # focuses it and brings it to the front (the pinned panel stays behind), then the pointer rests over
    # a satellite of the main view, whose window chooses the cursor from what it drew there.
    arranger.draw(context, scene)
    x, y = main_view.application_pixel(target_satellite.position)
    press = PointerStatus(1, 0, 0, width - side // 2, height // 4, 0, 0, 0.0)
    arranger.on_mouse_press(press)
    arranger.on_mouse_release(PointerStatus(0, 0, 0, press.x, press.y, 0, 0, 0.0))
    arranger.on_mouse_move(PointerStatus(0, 0, 0, x, y, 3, -2, 0.0))
    arranger.on_mouse_wheel(PointerStatus(0, 0, 0, x, y, 0, 0, -1.0))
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
        ("the Earth (under its air), main view", main_view.application_pixel(scene.earth_probe)),
        ("%s, main view" % target_satellite.name, (x, y)),
        ("%s's sweep volume, main view" % station.name, main_view.application_pixel(station.probe)),
        ("%s's label, main view" % target_satellite.name, main_view.label_pixel(target_satellite)),
        ("%s, close-up" % target_satellite.name, inset.application_pixel(target_satellite.position)),
        ("the Earth below it, close-up", inset.application_pixel(target_satellite.position.normalize().multiply(EARTH_RADIUS))),
        ("the panel", (width - side // 2, height * 3 // 4)),
    ]
    for name, pixel in probes:
        if pixel is None:
            print("%s: not drawn" % name)
            continue
        px, py = pixel
        window = next((w for w in arranger.windows if w.contains_point(px, py)), None)
        pick_id = window.pick_id_at(px, py) if hasattr(window, "pick_id_at") else 0.0
        print("pick id at (%4d, %4d), %-34s %-9s %s" % (px, py, name + ":", "%g" % pick_id,
                                                         scene.describe(pick_id)))


if __name__ == "__main__":
    main()
