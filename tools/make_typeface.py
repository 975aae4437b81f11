#!/usr/bin/python3
"""Make the bundled distance-field typeface: velk/resources/fonts/dejavu_sans.fnt and its page image.

Run from the repository root:

    apt-get install fonts-dejavu-core python3-freetype python3-scipy python3-fonttools python3-pil
    /usr/bin/python3 tools/make_typeface.py

and commit the files it writes. Only this tool needs those packages; the library reads the result
with its own loader and image reader.

How the page is made:
- Every character is rendered by FreeType, unhinted, at UPSAMPLE times the nominal size, as coverage;
  a texel is inside the glyph where the coverage reaches one half.
- scipy.ndimage's exact Euclidean distance transform gives, at that fine resolution, every texel's
  distance to the nearest texel of the other side; the signed distance (negative inside) is averaged
  over each UPSAMPLE x UPSAMPLE block, which yields the texel of the nominal size.
- A texel stores 0.5 - distance / (2 * PADDING) in 8 bits: 0.5 on the outline, 1.0 PADDING texels
  inside, 0.0 PADDING texels outside; the same value goes to grey and alpha, so a shader may read any
  channel. Every glyph's rectangle carries PADDING texels of field on each side, which the descriptor
  states as its padding and which is what outline and glow can reach.
- Metrics (advances, offsets, line height, baseline) come from FreeType at the nominal size; kerning
  pairs come from the font's kerning table, read with fontTools and scaled to texels.

The descriptor is the text format that velk.scene.sprites.typeface_sheet reads: an info line with the
padding, a common line with lineHeight and base, one page line per image, one char line per character
(rectangle in the page counted from the image's top row, offsets from the pen and the top of the line,
advance, page, channel) and one kerning line per pair.
"""
import argparse
import os

import freetype
import numpy as np
from fontTools.ttLib import TTFont
from PIL import Image
from scipy import ndimage

FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
FACE_NAME = "DejaVu Sans"
SIZE = 48         # pixels per em at which glyphs are laid out
PADDING = 8       # texels of distance field around every glyph, and the distance mapped to 0..1
UPSAMPLE = 8      # the field is measured at this many times the nominal resolution
PAGE_SIZES = (512, 1024, 2048)
OUTPUT_NAME = "dejavu_sans"

# Printable ASCII, Latin-1, Latin Extended-A (for place names beyond Latin-1) and a few marks that
# labels use; U+FFFD stands in for characters the typeface lacks.
CHARACTERS = ([chr(c) for c in range(0x20, 0x7F)] + [chr(c) for c in range(0xA0, 0x180)]
              + list("\u2013\u2014\u2018\u2019\u201C\u201D\u2022\u2026\u20AC\uFFFD"))


def render_glyph(face, character):
    """(metrics, field) of one character; field is None for a glyph without ink."""
    face.load_char(character, freetype.FT_LOAD_RENDER | freetype.FT_LOAD_NO_HINTING)
    slot = face.glyph
    advance = slot.advance.x / 64.0 / UPSAMPLE
    bitmap = slot.bitmap
    if bitmap.width == 0 or bitmap.rows == 0:
        return dict(left=0, top=0, width=0, height=0, advance=advance), None
    coverage = np.array(bitmap.buffer, dtype=np.uint8).reshape(bitmap.rows, bitmap.pitch)[:, :bitmap.width]
    fine_left, fine_top = slot.bitmap_left, slot.bitmap_top
    # The glyph's box at the nominal size, in texels from the pen (x right) and the baseline (y up).
    left = fine_left // UPSAMPLE
    right = -(-(fine_left + bitmap.width) // UPSAMPLE)
    top = -(-fine_top // UPSAMPLE)
    bottom = (fine_top - bitmap.rows) // UPSAMPLE
    columns, rows = right - left + 2 * PADDING, top - bottom + 2 * PADDING
    inside = np.zeros((rows * UPSAMPLE, columns * UPSAMPLE), dtype=bool)
    row0 = (top + PADDING) * UPSAMPLE - fine_top
    column0 = fine_left - (left - PADDING) * UPSAMPLE
    inside[row0:row0 + bitmap.rows, column0:column0 + bitmap.width] = coverage >= 128
    outside_distance = ndimage.distance_transform_edt(~inside)
    inside_distance = ndimage.distance_transform_edt(inside)
    signed = np.where(inside, 0.5 - inside_distance, outside_distance - 0.5) / UPSAMPLE
    coarse = signed.reshape(rows, UPSAMPLE, columns, UPSAMPLE).mean(axis=(1, 3))
    field = np.clip(0.5 - coarse / (2.0 * PADDING), 0.0, 1.0)
    field = np.round(field * 255.0).astype(np.uint8)
    return dict(left=left - PADDING, top=top + PADDING, width=columns, height=rows, advance=advance), field


def pack(sizes, page_size):
    """Shelf packing, tallest first: {index: (x, y)} counted from the page's top-left, or None."""
    order = sorted(range(len(sizes)), key=lambda i: (-sizes[i][1], -sizes[i][0]))
    places, x, y, shelf = {}, 0, 0, 0
    for i in order:
        width, height = sizes[i]
        if width == 0 or height == 0:
            places[i] = (0, 0)
            continue
        # One empty texel between glyphs keeps linear filtering from reading a neighbour.
        if x + width > page_size:
            x, y, shelf = 0, y + shelf + 1, 0
        if y + height > page_size:
            return None
        places[i] = (x, y)
        x += width + 1
        shelf = max(shelf, height)
    return places


def kerning_pairs(characters):
    """{(first code, second code): amount in texels} from the font's kerning table, non-zero only."""
    font = TTFont(FONT_PATH)
    units_per_em = font["head"].unitsPerEm
    cmap = font.getBestCmap()
    codes_of = {}
    for character in characters:
        name = cmap.get(ord(character))
        if name is not None:
            codes_of.setdefault(name, []).append(ord(character))
    pairs = {}
    if "kern" not in font:
        return pairs
    for table in font["kern"].kernTables:
        for (left, right), value in table.kernTable.items():
            amount = int(round(value * SIZE / units_per_em))
            if amount == 0:
                continue
            for first in codes_of.get(left, ()):
                for second in codes_of.get(right, ()):
                    pairs[(first, second)] = max(-128, min(127, amount))
    return pairs


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                                          "velk", "resources", "fonts"))
    arguments = parser.parse_args()

    face = freetype.Face(FONT_PATH)
    face.set_pixel_sizes(0, SIZE * UPSAMPLE)
    characters = [c for c in CHARACTERS if face.get_char_index(c) != 0]
    glyphs = [render_glyph(face, c) for c in characters]
    line_height = int(round(face.size.height / 64.0 / UPSAMPLE))
    base = int(round(face.size.ascender / 64.0 / UPSAMPLE))

    sizes = [(g[0]["width"], g[0]["height"]) for g in glyphs]
    for page_size in PAGE_SIZES:
        places = pack(sizes, page_size)
        if places is not None:
            break
    else:
        raise SystemExit("the glyphs do not fit one page of %d texels" % PAGE_SIZES[-1])

    page = np.zeros((page_size, page_size), dtype=np.uint8)
    for i, (metrics, field) in enumerate(glyphs):
        if field is not None:
            x, y = places[i]
            page[y:y + field.shape[0], x:x + field.shape[1]] = field

    os.makedirs(arguments.output, exist_ok=True)
    page_name = OUTPUT_NAME + "_0.png"
    Image.fromarray(np.stack([page, page], axis=-1), "LA").save(os.path.join(arguments.output, page_name),
                                                                   optimize=True)
    pairs = kerning_pairs(characters)
    lines = [
        'info face="%s" size=%d bold=0 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 '
        'padding=%d,%d,%d,%d spacing=1,1' % (FACE_NAME, SIZE, PADDING, PADDING, PADDING, PADDING),
        "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0"
        % (line_height, base, page_size, page_size),
        'page id=0 file="%s"' % page_name,
        "chars count=%d" % len(characters),
    ]
    for i, (character, (metrics, _)) in enumerate(zip(characters, glyphs)):
        x, y = places[i]
        yoffset = base - metrics["top"] if metrics["height"] else 0
        lines.append("char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15"
                     % (ord(character), x, y, metrics["width"], metrics["height"], metrics["left"], yoffset,
                        int(round(metrics["advance"]))))
    lines.append("kernings count=%d" % len(pairs))
    for (first, second), amount in sorted(pairs.items()):
        lines.append("kerning first=%d second=%d amount=%d" % (first, second, amount))
    with open(os.path.join(arguments.output, OUTPUT_NAME + ".fnt"), "w", encoding="ascii") as stream:
        stream.write("\n".join(lines) + "\n")
    print("%d characters, %d kerning pairs, page %d x %d" % (len(characters), len(pairs), page_size, page_size))


if __name__ == "__main__":
    main()
