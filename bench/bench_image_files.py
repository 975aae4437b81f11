"""Reading image files into RGBA with velk.image_file.read_image, beside plain C++ that makes the same
libpng and libjpeg-turbo calls (bench/floor/floor_image_files.*) and beside Pillow's load of the file.

Files: the star map (baseline JPEG, 8192 x 4096), the interface image (PNG, 512 x 512 RGBA), the
typeface page (PNG, 1024 x 1024 grey and alpha), and a run-length TGA file of 2048 x 2048 RGBA pixels
in runs of four, which Pillow writes here at the start (its floor is a plain loop over the packets of
the file read whole, as no library here reads TGA). Pillow decodes into the file's own mode (RGB for the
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
import tempfile

import numpy as np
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
RUN_LENGTH_TGA = "run-length TGA"


def write_run_length_tga(path):
    """2048 x 2048 RGBA pixels in runs of four of random colours, as Pillow's run-length encoder writes
    them: a packet header and one pixel for every four pixels, 5 MiB in all."""
    colours = np.random.default_rng(11).integers(0, 256, (2048 * 2048 // 4, 4), dtype=np.uint8)
    pixels = np.repeat(colours, 4, axis=0).reshape(2048, 2048, 4)
    Image.fromarray(pixels, "RGBA").save(path, compression="tga_rle")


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
    with tempfile.TemporaryDirectory() as folder:
        tga = os.path.join(folder, "runs.tga")
        write_run_length_tga(tga)
        for name, path in [(name, os.path.join(ROOT, relative)) for name, relative in FILES] + [(RUN_LENGTH_TGA, tga)]:
            kind = check_same_pixels(name, path)
            steps = [lambda: read_image(path, 4), lambda: floor_image_files.decode(path), lambda: pillow_load(path)]
            seconds, floor_seconds, pillow_seconds = best_times(NoScene(), steps, repeats)
            yield ("image files: %s (%s) to RGBA" % (name, kind), seconds, floor_seconds,
                   Reference("Pillow", pillow_seconds))
