#!/usr/bin/python3
"""Draw the interface image velk/resources/textures/ui/ui.png and its atlas description ui.json.

A 512 x 512 RGBA sheet of simple interface shapes: a panel, a window frame and title bar, buttons, two
cursors, a close box, the globe's markers and a solid white square for plain fills. The description
beside it names each shape's rectangle in image pixels from the top-left corner:
{"image": "ui.png", "sprites": {"NAME": {"x": X, "y": Y, "width": W, "height": H}, ...}}.

    tools/make_ui_image.py [output directory]

Shapes are drawn at four times the size and averaged down, for smooth edges that stay inside their rectangles.
"""
import json
import math
import os
import sys

from PIL import Image, ImageDraw

SIZE = 512
SCALE = 4
HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_DIRECTORY = os.path.join(os.path.dirname(HERE), "velk", "resources", "textures", "ui")

PANEL = (18, 30, 52, 215)
EDGE = (120, 170, 230, 255)
LIGHT = (235, 242, 250, 255)
ACCENT = (255, 176, 46, 255)
SATELLITE = (120, 235, 150, 255)
STATION = (255, 120, 90, 255)

# name: (x, y, width, height) in pixels of the final image.
LAYOUT = {
    "panel": (0, 0, 128, 128),
    "button": (128, 0, 128, 48),
    "button_pressed": (128, 48, 128, 48),
    "white": (256, 0, 16, 16),
    "cursor_arrow": (288, 0, 32, 32),
    "cursor_crosshair": (320, 0, 32, 32),
    "close_box": (352, 0, 32, 32),
    "marker_station": (0, 128, 64, 64),
    "marker_satellite": (64, 128, 64, 64),
    "marker_selection": (128, 128, 64, 64),
    "marker_point": (192, 128, 64, 64),
    "frame": (256, 128, 128, 128),
    "title_bar": (0, 256, 256, 32),
}


def box(name, inset=0.0):
    """The shape's rectangle in supersampled pixels, shrunk by `inset` final pixels on every side."""
    x, y, w, h = LAYOUT[name]
    return [(x + inset) * SCALE, (y + inset) * SCALE, (x + w - inset) * SCALE - 1, (y + h - inset) * SCALE - 1]


def centre(name):
    x, y, w, h = LAYOUT[name]
    return (x + w / 2.0) * SCALE, (y + h / 2.0) * SCALE


def draw_sheet():
    image = Image.new("RGBA", (SIZE * SCALE, SIZE * SCALE), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    s = SCALE

    draw.rounded_rectangle(box("panel", 1), radius=10 * s, fill=PANEL, outline=EDGE, width=2 * s)
    draw.rounded_rectangle(box("button", 2), radius=12 * s, fill=(48, 84, 140, 255), outline=EDGE, width=2 * s)
    top = box("button", 5)
    draw.rounded_rectangle([top[0], top[1], top[2], (top[1] + top[3]) / 2], radius=8 * s, fill=(70, 112, 176, 255))
    draw.rounded_rectangle(box("button_pressed", 2), radius=12 * s, fill=(30, 52, 92, 255), outline=ACCENT,
                           width=2 * s)
    draw.rectangle(box("white"), fill=(255, 255, 255, 255))

    # An arrow cursor with its tip at the top-left corner of its square.
    x, y = LAYOUT["cursor_arrow"][:2]
    arrow = [(0, 0), (0, 24), (6, 18), (11, 29), (15, 27), (10, 17), (18, 17)]
    points = [((x + 1 + px) * s, (y + 1 + py) * s) for px, py in arrow]
    draw.polygon(points, fill=(255, 255, 255, 255), outline=(0, 0, 0, 255), width=s + s // 2)

    cx, cy = centre("cursor_crosshair")
    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        draw.line([(cx + dx * 4 * s, cy + dy * 4 * s), (cx + dx * 14 * s, cy + dy * 14 * s)], fill=LIGHT, width=2 * s)
    draw.ellipse([cx - 2 * s, cy - 2 * s, cx + 2 * s, cy + 2 * s], fill=ACCENT)

    draw.ellipse(box("close_box", 2), fill=(190, 60, 60, 255), outline=LIGHT, width=2 * s)
    cx, cy = centre("close_box")
    for sign in (1, -1):
        draw.line([(cx - 6 * s, cy - sign * 6 * s), (cx + 6 * s, cy + sign * 6 * s)], fill=LIGHT, width=3 * s)

    # Ground station: a triangle standing on its base, a dish on its top.
    cx, cy = centre("marker_station")
    draw.polygon([(cx, cy - 22 * s), (cx - 20 * s, cy + 16 * s), (cx + 20 * s, cy + 16 * s)], fill=STATION,
                 outline=(60, 20, 10, 255), width=2 * s)
    draw.ellipse([cx - 5 * s, cy - 3 * s, cx + 5 * s, cy + 7 * s], fill=LIGHT)

    # Satellite: a body between two solar panels.
    cx, cy = centre("marker_satellite")
    for side in (-1, 1):
        left, right = sorted((cx + side * 9 * s, cx + side * 28 * s))
        draw.rectangle([left, cy - 7 * s, right, cy + 7 * s], fill=(70, 120, 220, 255), outline=LIGHT, width=s)
        draw.line([(cx + side * 6 * s, cy), (cx + side * 9 * s, cy)], fill=LIGHT, width=2 * s)
    draw.rectangle([cx - 7 * s, cy - 10 * s, cx + 7 * s, cy + 10 * s], fill=SATELLITE, outline=(20, 60, 30, 255),
                   width=2 * s)

    # Selection: a ring with four ticks pointing inwards.
    cx, cy = centre("marker_selection")
    draw.ellipse([cx - 24 * s, cy - 24 * s, cx + 24 * s, cy + 24 * s], outline=ACCENT, width=3 * s)
    for angle in range(4):
        a = angle * math.pi / 2 + math.pi / 4
        draw.line([(cx + math.cos(a) * 30 * s, cy + math.sin(a) * 30 * s),
                   (cx + math.cos(a) * 18 * s, cy + math.sin(a) * 18 * s)], fill=ACCENT, width=3 * s)

    cx, cy = centre("marker_point")
    draw.ellipse([cx - 12 * s, cy - 12 * s, cx + 12 * s, cy + 12 * s], fill=(255, 255, 255, 90), outline=LIGHT,
                 width=2 * s)
    draw.ellipse([cx - 5 * s, cy - 5 * s, cx + 5 * s, cy + 5 * s], fill=LIGHT)

    # A window frame: a border and a hollow middle, where the window's scene shows through.
    draw.rounded_rectangle(box("frame", 1), radius=6 * s, outline=EDGE, width=3 * s)
    draw.rounded_rectangle(box("frame", 5), radius=3 * s, outline=(40, 70, 120, 200), width=s)
    draw.rounded_rectangle(box("title_bar", 1), radius=6 * s, fill=(40, 70, 120, 230), outline=EDGE, width=2 * s)
    return image.resize((SIZE, SIZE), Image.BOX)


def description():
    return {"image": "ui.png",
            "sprites": {name: {"x": x, "y": y, "width": w, "height": h} for name, (x, y, w, h) in LAYOUT.items()}}


def main():
    directory = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_DIRECTORY
    os.makedirs(directory, exist_ok=True)
    draw_sheet().save(os.path.join(directory, "ui.png"), optimize=True)
    with open(os.path.join(directory, "ui.json"), "w") as handle:
        json.dump(description(), handle, indent=1)
        handle.write("\n")
    print("wrote %s" % os.path.join(directory, "ui.png"))


if __name__ == "__main__":
    main()
