"""Reading image files into RGBA with velk.image_file.read_image, beside plain C++ that makes the same
libpng and libjpeg-turbo calls (bench/floor/floor_image_files.*) and beside Pillow's load of the file.

Files: the star map (baseline JPEG, 8192 x 4096), the interface image (PNG, 512 x 512 RGBA) and the
typeface page (PNG, 1024 x 1024 grey and alpha). Pillow decodes into the file's own mode (RGB for the
star map, LA for the page) and keeps the rows top first: its load is what a program that leaves the
pixels to Pillow pays, not the same work. Each side ends by dropping the pixels it decoded. The star
map's 128 MiB come to velk as a mapping of its own on 2 MiB pages (velk.image_file.OWN_MAPPING_BYTES);
the floor's come from new[] and Pillow's from malloc. Where the kernel gives large pages only to the
mappings that ask for them (transparent huge pages in madvise mode), the floor and Pillow pay a page
fault per 4 KiB, 32768 in all, that velk does not.

Before timing, each file is checked: the floor decodes velk's pixels byte for byte, and Pillow's, made
RGBA and turned bottom row first, are the same pixels too. The three take turns; the best run of each
counts. Cases follow bench/run.py: `run(repeats)` yields (case, best seconds, floor seconds, Pillow as
a reference).
"""
import os

from PIL import Image

from bench import floor_image_files
from bench.timing import Reference, best_times
from velk.image_file import read_image

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FILES = [
    ("star map", "velk/resources/textures/stars/starmap_8k.jpg"),
    ("interface image", "velk/resources/textures/ui/ui.png"),
    ("typeface page", "velk/resources/fonts/dejavu_sans_0.png"),
]


class NoScene:
    """Nothing to settle between runs: the files stay in the page cache, and each run frees its pixels."""

    def fresh_start(self):
        pass


def pillow_load(path):
    with Image.open(path) as image:
        image.load()


def check_same_pixels(name, path):
    image = read_image(path, 4)
    velk_pixels = image.tobytes()
    if floor_image_files.pixels(path) != (image.width, image.height, velk_pixels):
        raise AssertionError("the floor does not decode the %s to velk's pixels" % name)
    with Image.open(path) as opened:
        pillow = opened.convert("RGBA").transpose(Image.Transpose.FLIP_TOP_BOTTOM)
    if pillow.size != (image.width, image.height) or pillow.tobytes() != velk_pixels:
        raise AssertionError("Pillow does not decode the %s to velk's pixels" % name)
    with Image.open(path) as opened:
        return "%s %d x %d %s" % (opened.format, image.width, image.height, opened.mode)


def run(repeats):
    for name, relative in FILES:
        path = os.path.join(ROOT, relative)
        kind = check_same_pixels(name, path)
        steps = [lambda: read_image(path, 4), lambda: floor_image_files.decode(path), lambda: pillow_load(path)]
        seconds, floor_seconds, pillow_seconds = best_times(NoScene(), steps, repeats)
        yield ("image files: %s (%s) to RGBA" % (name, kind), seconds, floor_seconds,
               Reference("Pillow", pillow_seconds))
