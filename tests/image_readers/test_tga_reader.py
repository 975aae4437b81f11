import io
import re
import struct

import numpy as np
import pytest
from PIL import Image

from tests.image_readers.pictures import assert_reads_as, assert_reads_as_pillow, picture, varied_rgba
from velk.image_file import read_image

pytestmark = pytest.mark.no_gl

# Hand-built files: 5 x 3 pixels, top row first.
SMALL = varied_rgba()[:3, :5]

RIGHT_TO_LEFT, TOP_FIRST = 0x10, 0x20


def tga(width, height, depth, data, *, image_type=2, descriptor=0, id_field=b"", map_type=0, map_first=0,
        map_entries=0, map_entry_bits=0, colour_map=b""):
    header = struct.pack("<BBBHHBHHHHBB", len(id_field), map_type, image_type, map_first, map_entries,
                         map_entry_bits, 0, 0, width, height, depth, descriptor)
    return header + id_field + colour_map + data


def rle(pixels):
    """Run-length packets of `pixels` (each a bytes object): runs of equal pixels, raw packets between."""
    packets, i = bytearray(), 0
    while i < len(pixels):
        end = i + 1
        while end < len(pixels) and end - i < 128 and pixels[end] == pixels[i]:
            end += 1
        if end - i > 1:
            packets += bytes([0x80 | (end - i - 1)]) + pixels[i]
        else:
            while end < len(pixels) and end - i < 128 and pixels[end] != pixels[end - 1]:
                end += 1
            packets += bytes([end - i - 1]) + b"".join(pixels[i:end])
        i = end
    return bytes(packets)


def bgra(rgba):
    return rgba[..., [2, 1, 0, 3]].tobytes()


def opaque(rgba):
    rgba = np.array(rgba, np.uint8)
    rgba[..., 3] = 255
    return rgba


def five_five_five(depth):
    """15- or 16-bit true colour, red high; the top bit, set at random, is no alpha."""
    def build():
        fields = SMALL[..., :3].astype(np.uint16) >> 3
        pixels = (SMALL[..., 3].astype(np.uint16) & 0x80) << 8 | fields[..., 0] << 10 | fields[..., 1] << 5 | fields[..., 2]
        rgba = opaque(SMALL)
        rgba[..., :3] = fields * 255 // 31
        return tga(5, 3, depth, pixels[::-1].astype("<u2").tobytes()), rgba
    build.__name__ = "true_colour_%d_bit" % depth
    return build


def colour_map(entry_bits):
    """8-bit indices into a map that starts at index 2."""
    def build():
        palette = np.random.default_rng(5).integers(0, 256, (9, 4), dtype=np.uint8)
        if entry_bits == 32:
            entries = bgra(palette)
        elif entry_bits == 24:
            entries = palette[:, 2::-1].tobytes()
            palette = opaque(palette)
        else:
            fields = palette[:, :3].astype(np.uint16) >> 3
            entries = (fields[:, 0] << 10 | fields[:, 1] << 5 | fields[:, 2]).astype("<u2").tobytes()
            palette = opaque(palette)
            palette[:, :3] = fields * 255 // 31
        indices = (np.arange(15).reshape(3, 5) % 9 + 2).astype(np.uint8)
        data = tga(5, 3, 8, indices[::-1].tobytes(), image_type=1, map_type=1, map_first=2, map_entries=9,
                   map_entry_bits=entry_bits, colour_map=entries)
        return data, palette[indices - 2]
    build.__name__ = "colour_map_of_%d_bit_entries" % entry_bits
    return build


def origin(descriptor, run_length):
    """SMALL from any corner, raw or run-length encoded row by row."""
    def build():
        rows = SMALL if descriptor & TOP_FIRST else SMALL[::-1]
        if descriptor & RIGHT_TO_LEFT:
            rows = rows[:, ::-1]
        if run_length:
            data = b"".join(rle([bgra(pixel) for pixel in row]) for row in rows)
        else:
            data = bgra(rows)
        return tga(5, 3, 32, data, image_type=10 if run_length else 2, descriptor=descriptor | 8), SMALL
    build.__name__ = "%s_%s%s" % ("top" if descriptor & TOP_FIRST else "bottom",
                                  "right" if descriptor & RIGHT_TO_LEFT else "left", "_rle" if run_length else "")
    return build


def id_field_and_unused_map():
    data = tga(5, 3, 24, SMALL[::-1, :, 2::-1].tobytes(), id_field=b"made by hand", map_type=1, map_entries=5,
               map_entry_bits=24, colour_map=bytes(range(15)))
    return data, opaque(SMALL)


# Builders, and whether Pillow reads their files too.
HAND_BUILT = [
    (five_five_five(16), True),
    (five_five_five(15), False),
    (colour_map(32), False),
    (colour_map(24), True),
    (colour_map(16), True),
    (colour_map(15), False),
    (id_field_and_unused_map, False),
] + [(origin(descriptor, run_length), True)
     for descriptor in (0, RIGHT_TO_LEFT, TOP_FIRST, TOP_FIRST | RIGHT_TO_LEFT) for run_length in (False, True)]


@pytest.mark.parametrize("mode", ["L", "LA", "P", "RGB", "RGBA"])
@pytest.mark.parametrize("run_length", [False, True], ids=["raw", "rle"])
@pytest.mark.parametrize("orientation", [-1, 1], ids=["bottom_first", "top_first"])
def test_reads_what_pillow_writes_as_pillow_reads_it(tmp_path, mode, run_length, orientation):
    path = tmp_path / "picture.tga"
    picture(mode).save(path, rle=run_length, orientation=orientation)
    assert_reads_as_pillow(path)


def large_picture(mode):
    """640 x 400 pixels in runs of 1 to 7 equal pixels: more than the reader's 64 KiB buffer of run-length
    or raw packets, some of them across its end."""
    rng = np.random.default_rng(13)
    colours = rng.integers(0, 256, (640 * 400, 4), dtype=np.uint8)
    rgba = np.repeat(colours, rng.integers(1, 8, len(colours)), axis=0)[:640 * 400].reshape(400, 640, 4)
    image = Image.fromarray(rgba, "RGBA")
    return image.convert("RGB").quantize(200) if mode == "P" else image.convert(mode)


@pytest.mark.parametrize("mode", ["L", "P", "RGB", "RGBA"])
@pytest.mark.parametrize("run_length", [False, True], ids=["raw", "rle"])
def test_reads_large_files_as_pillow_reads_them(tmp_path, mode, run_length):
    path = tmp_path / "large.tga"
    large_picture(mode).save(path, rle=run_length, orientation=1)
    assert path.stat().st_size > 65536
    assert_reads_as_pillow(path)


def test_refuses_large_run_length_files_cut_within_a_packet(tmp_path):
    path = tmp_path / "large.tga"
    large_picture("RGBA").save(path, rle=True)
    data = path.read_bytes()
    footer = data.index(b"TRUEVISION-XFILE") - 8  # Pillow writes the version 2 footer after the pixels
    path.write_bytes(data[:footer - 3])
    with pytest.raises(ValueError, match=r"large.tga: cannot decode the TGA image: the run-length data ends at "
                                         r"pixel \d+ of 256000"):
        read_image(str(path))


@pytest.mark.parametrize("build, pillow_reads", HAND_BUILT, ids=[build.__name__ for build, _ in HAND_BUILT])
def test_reads_the_variants_hosts_and_font_tools_write(tmp_path, build, pillow_reads):
    data, rgba = build()
    path = tmp_path / "variant.tga"
    path.write_bytes(data)
    assert_reads_as(path, rgba)
    if pillow_reads:
        assert_reads_as_pillow(path)


def run_of(count, pixel):
    return bytes([0x80 | (count - 1)]) + pixel


def raw(*pixels):
    return bytes([len(pixels) - 1]) + b"".join(pixels)


A, B, C, D, E = (bytes([10 * i, 10 * i + 1, 10 * i + 2]) for i in range(1, 6))


# Packets that go on from one row into the next (Pillow refuses these files): the packets, and the
# BGR pixels they give, 3 x 2 from the top left.
CROSSING_PACKETS = [
    ("run", run_of(4, A) + raw(B, C), [A, A, A, A, B, C]),
    ("raw", raw(A, B, C, D) + run_of(2, E), [A, B, C, D, E, E]),
    ("run over every row", run_of(6, B), [B] * 6),
]


@pytest.mark.parametrize("packets, pixels", [case[1:] for case in CROSSING_PACKETS],
                         ids=[case[0] for case in CROSSING_PACKETS])
def test_reads_packets_that_cross_rows(tmp_path, packets, pixels):
    path = tmp_path / "crossing.tga"
    path.write_bytes(tga(3, 2, 24, packets, image_type=10, descriptor=TOP_FIRST))
    rgba = [[list(pixel[::-1]) + [255] for pixel in pixels[row:row + 3]] for row in (0, 3)]
    assert_reads_as(path, rgba)


def pillow_tga(mode):
    stream = io.BytesIO()
    Image.new(mode, (5, 3)).save(stream, "TGA")
    return stream.getvalue()


RGB_DATA = bytes(range(45))
MAPPED = dict(image_type=1, map_type=1, map_first=2, map_entries=4, map_entry_bits=24, colour_map=bytes(12))
NOT_TGA = "not an image file of a format read here"

REFUSED = [
    ("cut in the header", tga(5, 3, 24, RGB_DATA)[:10], NOT_TGA),
    ("cut in the colour map", tga(5, 3, 8, bytes(15), **MAPPED)[:25],
     "the colour map needs 12 bytes from byte 18, the file holds 25"),
    ("cut in the pixel data", tga(5, 3, 24, RGB_DATA)[:-1], "the pixel data needs 45 bytes from byte 18, the file holds 62"),
    ("cut in the run-length data", tga(5, 3, 24, raw(*[A] * 15), image_type=10)[:-4],
     "the run-length data ends at pixel 10 of 15"),
    ("run-length data ending between packets", tga(5, 3, 24, raw(*[A] * 5) + run_of(5, B), image_type=10),
     "the run-length data ends at pixel 10 of 15"),
    ("packet past the image's end", tga(5, 3, 24, run_of(10, A) + run_of(6, B), image_type=10),
     "a run-length packet of 6 pixels starts at pixel 10 of the image's 15"),
    ("index past the colour map", tga(5, 3, 8, bytes([2] * 14 + [6]), **MAPPED),
     "pixel 4 of row 0 from the top has colour 6, outside the colour map's 2 to 5"),
    ("index before the colour map", tga(5, 3, 8, bytes([1] + [2] * 14), **MAPPED),
     "pixel 0 of row 2 from the top has colour 1"),
    ("interleaved rows", tga(5, 3, 24, RGB_DATA, descriptor=0x40), NOT_TGA),
    ("colour-mapped without a map", tga(5, 3, 8, bytes(15), image_type=1), NOT_TGA),
    ("zero width", tga(0, 3, 24, RGB_DATA), NOT_TGA),
    ("grey of 24 bits", tga(5, 3, 24, RGB_DATA, image_type=3), NOT_TGA),
    ("no image", tga(5, 3, 24, RGB_DATA, image_type=0), NOT_TGA),
    ("text", b"not an image at all", NOT_TGA),
    ("1-bit pixels as Pillow writes them", pillow_tga("1"), "1-bit pixels are not read"),
    ("header of raw pixels only", tga(16384, 16384, 24, b""),
     r"the pixel data needs \d+ bytes from byte 18, the file holds 18"),
    ("header of run-length pixels only", tga(16384, 16384, 24, b"", image_type=10),
     r"the run-length data needs at least \d+ bytes from byte 18, the file holds 18"),
]


@pytest.mark.parametrize("data, reason", [case[1:] for case in REFUSED], ids=[case[0] for case in REFUSED])
def test_refuses_what_does_not_add_up(tmp_path, data, reason):
    path = tmp_path / "refused.tga"
    path.write_bytes(data)
    with pytest.raises(ValueError) as refused:
        read_image(str(path))
    message = str(refused.value)
    prefix = "%s: " % path if reason == NOT_TGA else "%s: cannot decode the TGA image: " % path
    assert message.startswith(prefix)
    assert re.search(reason, message), message


@pytest.mark.parametrize("data", [tga(5, 3, 24, RGB_DATA), tga(5, 3, 24, RGB_DATA)[:-1],
                                  tga(5, 3, 8, bytes(15), **MAPPED)[:25]],
                         ids=["whole", "cut in the pixel data", "cut in the colour map"])
def test_refuses_by_size_first(tmp_path, data):
    path = tmp_path / "large.tga"
    path.write_bytes(data)
    with pytest.raises(ValueError, match="is 5 x 3 pixels; .* at most 4 a side"):
        read_image(str(path), max_side=4)
