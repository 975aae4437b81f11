#!/usr/bin/python3
"""Draw the star map `velk/resources/textures/stars/starmap_8k.jpg` from the Yale Bright Star Catalogue.

Where the data comes from: Debian's `xplanet` package ships the Bright Star Catalogue (5th revised
edition, 9,100 stars down to magnitude 7.96) as `/usr/share/xplanet/stars/BSC`, one star a line:
declination in degrees, right ascension in hours, visual magnitude, then name and catalogue numbers.
That file carries no colour index, so every star is drawn white; a catalogue line with a fourth
numeric column (B-V) is coloured from it.

How to remake the image (the package is needed by this script only, not by velk):

    apt-get install xplanet python3-pil python3-numpy
    /usr/bin/python3 tools/make_starmap.py [--catalogue PATH] [--output PATH]

Where the stars go: the star sphere is a crowned-orb mesh whose vertex at longitude `lam` and latitude
`phi` carries the texture coordinate (u, v) = (lam / 2 pi, 1/2 - phi / pi), and textures are loaded
bottom row first, so v = 0 is the bottom row of the picture. With the sphere's z along the celestial
pole and x towards the vernal equinox, a star at right ascension `ra` and declination `dec` lies at
u = ra / 360 deg and v = 1/2 - dec / 180 deg: right ascension grows to the right from column 0, the
south celestial pole is the top row of the file and the north celestial pole its bottom row.
`texel_of` gives that texel; the tests check bright stars against it.

Each star is a small Gaussian spot, brighter and wider for a lower magnitude, stretched along the
rows by 1 / cos(dec) so that it stays round on the sphere.
"""
import argparse
import math
import os

import numpy as np

WIDTH, HEIGHT = 8192, 4096
DEFAULT_CATALOGUE = "/usr/share/xplanet/stars/BSC"
DEFAULT_OUTPUT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                              "velk", "resources", "textures", "stars", "starmap_8k.jpg")
# The brightest catalogue star (Sirius, -1.46) gets full white; the faintest stay just visible.
BRIGHTEST, FAINTEST = -1.5, 8.0


def parse_catalogue(path):
    """(declination deg, right ascension hours, magnitude, B-V or None, name) for every star line."""
    stars = []
    with open(path, encoding="latin-1") as catalogue:
        for line in catalogue:
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            head, _, rest = line.partition('"')
            fields = head.split()
            name = rest.partition('"')[0].strip()
            colour_index = float(fields[3]) if len(fields) > 3 else None
            stars.append((float(fields[0]), float(fields[1]), float(fields[2]), colour_index, name))
    return stars


def texel_of(ra_hours, dec_degrees, width=WIDTH, height=HEIGHT):
    """(column, row from the top of the file) of the texel centre nearest the star, as floats."""
    u = (ra_hours / 24.0) % 1.0
    v = 0.5 - dec_degrees / 180.0
    # v = 0 is the first row uploaded, the bottom row of the picture.
    return u * width - 0.5, (1.0 - v) * height - 0.5


def spot(magnitude):
    """(peak brightness 0..1, radius of the Gaussian in texels) of a star of `magnitude`."""
    fraction = min(max((FAINTEST - magnitude) / (FAINTEST - BRIGHTEST), 0.0), 1.0)
    peak = 0.22 + 0.78 * fraction ** 1.4
    sigma = 0.55 + 2.2 * fraction ** 2
    return peak, sigma


def colour_of(colour_index):
    """RGB weights of a star with B-V `colour_index` (None: white), from blue-white to orange-red."""
    if colour_index is None:
        return np.ones(3, np.float32)
    t = min(max((colour_index + 0.4) / 2.4, 0.0), 1.0)
    blue, red = np.array([0.66, 0.78, 1.0]), np.array([1.0, 0.72, 0.45])
    white = np.array([1.0, 1.0, 1.0])
    rgb = blue + (white - blue) * min(t / 0.3, 1.0) if t < 0.3 else white + (red - white) * ((t - 0.3) / 0.7)
    return rgb.astype(np.float32)


def draw(stars, width=WIDTH, height=HEIGHT):
    """The map as a (height, width, 3) float32 array, rows from the top of the file."""
    image = np.zeros((height, width, 3), np.float32)
    for dec, ra, magnitude, colour_index, _ in stars:
        peak, sigma = spot(magnitude)
        column, row = texel_of(ra, dec, width, height)
        stretch = 1.0 / max(math.cos(math.radians(dec)), 1e-3)
        sigma_x = min(sigma * stretch, width / 8.0)
        reach_x, reach_y = int(math.ceil(3.0 * sigma_x)), int(math.ceil(3.0 * sigma))
        columns = np.arange(int(round(column)) - reach_x, int(round(column)) + reach_x + 1)
        rows = np.arange(max(int(round(row)) - reach_y, 0), min(int(round(row)) + reach_y + 1, height))
        weights = (np.exp(-0.5 * ((rows - row) / sigma) ** 2)[:, None]
                   * np.exp(-0.5 * ((columns - column) / sigma_x) ** 2)[None, :])
        # Right ascension wraps around: a spot at column 0 spills over to the last columns.
        patch = image[rows[:, None], columns[None, :] % width]
        image[rows[:, None], columns[None, :] % width] = np.maximum(
            patch, (peak * weights)[:, :, None] * colour_of(colour_index))
    return image


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--catalogue", default=DEFAULT_CATALOGUE)
    parser.add_argument("--output", default=DEFAULT_OUTPUT)
    arguments = parser.parse_args()
    from PIL import Image
    stars = parse_catalogue(arguments.catalogue)
    pixels = np.clip(draw(stars) * 255.0 + 0.5, 0, 255).astype(np.uint8)
    os.makedirs(os.path.dirname(arguments.output), exist_ok=True)
    Image.fromarray(pixels, "RGB").save(arguments.output, "JPEG", quality=92, subsampling=0, optimize=True)
    print("%d stars -> %s (%d bytes)" % (len(stars), arguments.output, os.path.getsize(arguments.output)))


if __name__ == "__main__":
    main()
