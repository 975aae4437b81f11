import re
import struct

import numpy as np
import pytest
from PIL import Image

from tests.image_readers.pictures import assert_reads_as, assert_reads_as_pillow, picture, varied_rgba
from velk.image_file import read_image

pytestmark = pytest.mark.no_gl

# Hand-built files: 5 x 3 pixels, an odd width, top row first.
SMALL = varied_rgba()[:3, :5]


def info_header(width, height, bits, *, size=40, compression=0, colours=0, planes=1, masks=()):
    """A Windows info header of `size` bytes; `masks` from byte 40 on, where the longer headers hold them."""
    header = struct.pack("<IiiHHIIiiII", size, width, height, planes, bits, compression, 0, 2835, 2835,
                         colours, 0)
    header += struct.pack("<%dI" % len(masks), *masks)
    return header + bytes(size - len(header))


def core_header(width, height, bits, planes=1):
    """An OS/2 1.x info header: 16-bit sizes."""
    return struct.pack("<IHHHH", 12, width, height, planes, bits)


def bmp(info, rows, extra=b"", offset=None):
    """A BMP file: the headers, `extra` (masks, palette), then `rows` in file order, each padded to 4 bytes."""
    data = b"".join(row + bytes(-len(row) % 4) for row in rows)
    if offset is None:
        offset = 14 + len(info) + len(extra)
    return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + info + extra + data


def bottom_up(top_first):
    return list(reversed(top_first))


def opaque(rgba):
    rgba = np.array(rgba, np.uint8)
    rgba[..., 3] = 255
    return rgba


# Each builder of a hand-built variant gives the file's bytes and the RGBA pixels it holds, top first.

def four_bit_palette():
    palette = opaque(SMALL[0, :5].tolist() + [SMALL[1, 0].tolist()])  # 6 of 16 colours
    indices = (np.arange(5)[None, :] + 2 * np.arange(3)[:, None]) % 6
    rows = [bytes((row[x] << 4) | (row[x + 1] if x + 1 < 5 else 0) for x in range(0, 5, 2)) for row in indices]
    entries = b"".join(bytes([b, g, r, 0]) for r, g, b, _ in palette)
    return bmp(info_header(5, 3, 4, colours=6), bottom_up(rows), entries), palette[indices]


def top_down_24_bit():
    rows = [row[:, 2::-1].tobytes() for row in SMALL]
    return bmp(info_header(5, -3, 24), rows), opaque(SMALL)


def os2_core_8_bit_palette():
    palette = np.random.default_rng(3).integers(0, 256, (256, 3), dtype=np.uint8)
    indices = np.arange(15, dtype=np.uint8).reshape(3, 5) * 17
    rgba = np.concatenate([palette[indices], np.full((3, 5, 1), 255, np.uint8)], axis=2)
    return bmp(core_header(5, 3, 8), bottom_up([row.tobytes() for row in indices]), palette[:, ::-1].tobytes()), rgba


def os2_2x_24_bit():
    rows = [row[:, 2::-1].tobytes() for row in SMALL]
    return bmp(info_header(5, 3, 24, size=64), bottom_up(rows)), opaque(SMALL)


def bgra_bit_fields(size):
    def build():
        rows = [row[:, [2, 1, 0, 3]].tobytes() for row in SMALL]
        masks = (0xFF0000, 0xFF00, 0xFF, 0xFF000000)
        return bmp(info_header(5, 3, 32, size=size, compression=3, masks=masks), bottom_up(rows)), SMALL
    build.__name__ = "bgra_bit_fields_%d" % size
    return build


def bgr_bit_fields_24_bit(size, alpha=0):
    """24-bit pixels with bit fields that place them as plain BGR: outside the format, but written; an
    alpha mask above the 24 bits places nothing."""
    def build():
        rows = [row[:, 2::-1].tobytes() for row in SMALL]
        masks = (0xFF0000, 0xFF00, 0xFF)
        in_header = size > 40
        info = info_header(5, 3, 24, size=size, compression=3, masks=masks + (alpha,) if in_header else ())
        return bmp(info, bottom_up(rows), b"" if in_header else struct.pack("<3I", *masks)), opaque(SMALL)
    build.__name__ = "bgr_bit_fields_24_bit_%d%s" % (size, "_alpha_%x" % alpha if alpha else "")
    return build


def ten_bit_fields():
    """10-bit colour keeps its top 8 bits, 2-bit alpha widens to 8."""
    low = SMALL.astype(np.uint32) & 3
    red, green, blue = (SMALL[..., i].astype(np.uint32) << 2 | low[..., (i + 1) % 3] for i in range(3))
    alpha = SMALL[..., 3].astype(np.uint32) >> 6
    pixels = alpha << 30 | red << 20 | green << 10 | blue
    masks = (0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000)
    rgba = SMALL.copy()
    rgba[..., 3] = alpha * 85
    file = bmp(info_header(5, 3, 32, size=124, compression=3, masks=masks),
               bottom_up([row.astype("<u4").tobytes() for row in pixels]))
    return file, rgba


def alpha_bit_fields_after_header():
    rows = [row[:, [3, 2, 1, 0]].tobytes() for row in SMALL]  # ABGR, from the low byte up
    masks = struct.pack("<4I", 0xFF000000, 0xFF0000, 0xFF00, 0xFF)
    return bmp(info_header(5, 3, 32, compression=6), bottom_up(rows), masks), SMALL


def sixteen_bit(masks, *, size=40, compression=3):
    """16-bit pixels whose red, green, blue (and alpha) fields `masks` place."""
    def build():
        pixels = np.zeros(SMALL.shape[:2], np.uint32)
        rgba = opaque(SMALL)
        for i, mask in enumerate(masks):
            bits, shift = bin(mask).count("1"), (mask & -mask).bit_length() - 1
            value = SMALL[..., i].astype(np.uint32) >> (8 - bits)
            pixels |= value << shift
            rgba[..., i] = value * 255 // ((1 << bits) - 1)
        in_header = size > 40
        info = info_header(5, 3, 16, size=size, compression=compression, masks=masks if in_header else ())
        extra = b"" if in_header or compression == 0 else struct.pack("<3I", *masks)
        return bmp(info, bottom_up([row.astype("<u2").tobytes() for row in pixels]), extra), rgba
    build.__name__ = "sixteen_bit_%s" % "_".join("%x" % mask for mask in masks)
    return build


# Builders, and whether Pillow reads their files too.
HAND_BUILT = [
    (four_bit_palette, True),
    (top_down_24_bit, True),
    (os2_core_8_bit_palette, True),
    (os2_2x_24_bit, True),
    (bgra_bit_fields(108), True),
    (bgra_bit_fields(124), True),
    (bgr_bit_fields_24_bit(124), True),
    (bgr_bit_fields_24_bit(40), True),
    (bgr_bit_fields_24_bit(124, alpha=0xFF000000), True),
    (bgr_bit_fields_24_bit(108, alpha=0x01000000), True),
    (ten_bit_fields, False),
    (alpha_bit_fields_after_header, False),
    (sixteen_bit((0xF800, 0x7E0, 0x1F)), True),
    (sixteen_bit((0x7C00, 0x3E0, 0x1F), compression=0), True),
    (sixteen_bit((0xF00, 0xF0, 0xF, 0xF000), size=56), False),
]


@pytest.mark.parametrize("mode", ["1", "L", "P", "RGB", "RGBA"])
def test_reads_what_pillow_writes_as_pillow_reads_it(tmp_path, mode):
    # Pillow writes RGBA as 32-bit pixels without masks, whose fourth byte is unused: both read them opaque.
    path = tmp_path / "picture.bmp"
    picture(mode).save(path)
    assert_reads_as_pillow(path)


@pytest.mark.parametrize("build, pillow_reads", HAND_BUILT, ids=[build.__name__ for build, _ in HAND_BUILT])
def test_reads_the_variants_hosts_and_font_tools_write(tmp_path, build, pillow_reads):
    data, rgba = build()
    path = tmp_path / "variant.bmp"
    path.write_bytes(data)
    assert_reads_as(path, rgba)
    if pillow_reads:
        assert_reads_as_pillow(path)


def test_the_last_row_may_leave_out_its_padding(tmp_path):
    data, rgba = top_down_24_bit()  # rows of 15 bytes and 1 of padding
    path = tmp_path / "unpadded.bmp"
    path.write_bytes(data[:-1])
    assert_reads_as(path, rgba)
    path.write_bytes(data[:-2])
    with pytest.raises(ValueError, match="the pixel data needs 47 bytes from byte 54, the file holds 100"):
        read_image(str(path))


def rgb_file(**info):
    fields = dict(width=5, height=3, bits=24)
    fields.update(info)
    return bmp(info_header(fields.pop("width"), fields.pop("height"), fields.pop("bits"), **fields),
               [bytes(15)] * 3)


def indexed_file(colours=4, index=0, offset=None):
    palette = bytes(4 * colours)
    return bmp(info_header(5, 3, 8, colours=colours), [bytes([index] * 5)] * 3, palette, offset)


def with_masks(*masks, bits=32, offset=None):
    return bmp(info_header(5, 3, bits, compression=3), [bytes(5 * bits // 8)] * 3, struct.pack("<3I", *masks),
               offset)


REFUSED = [
    ("cut in the file header", rgb_file()[:10], "ends before the image"),
    ("cut in the info header", rgb_file()[:30], "ends before the image"),
    ("cut in the palette", indexed_file()[:60], "ends before the image"),
    ("cut in the pixel data", rgb_file()[:-20], "the pixel data needs 47 bytes from byte 54, the file holds 82"),
    ("pixel data past the end", bmp(info_header(5, 3, 24), [bytes(15)] * 3, offset=4000),
     "from byte 4000, the file holds 102"),
    ("pixel data in the headers", bmp(info_header(5, 3, 24), [bytes(15)] * 3, offset=50),
     "starts at byte 50, within the headers, which end at byte 54"),
    ("pixel data in the masks", with_masks(0xFF0000, 0xFF00, 0xFF, offset=54), "which end at byte 66"),
    ("palette past the pixel data's start", indexed_file(offset=60), "palette of 4 colours ends at byte 70"),
    ("index beyond the palette", indexed_file(index=4), "has colour 4, past the palette's 4 colours"),
    ("more colours than indices reach", bmp(info_header(5, 3, 4, colours=17), [bytes(3)] * 3, bytes(68)),
     "17 colours for 4-bit indices"),
    ("RLE8", rgb_file(bits=8, compression=1), "RLE8-compressed BMP files are not read"),
    ("RLE4", rgb_file(bits=4, compression=2), "RLE4-compressed BMP files are not read"),
    ("JPEG", rgb_file(bits=0, compression=4), "JPEG-compressed BMP files are not read"),
    ("PNG", rgb_file(bits=0, compression=5), "PNG-compressed BMP files are not read"),
    ("unknown compression", rgb_file(compression=9), "compression 9 is not a BMP compression"),
    ("OS/2 Huffman", rgb_file(bits=1, size=64, compression=3), r"Huffman-compressed \(OS/2\)"),
    ("overlapping masks", with_masks(0xFF00, 0xFF0, 0xF), "green mask 0x00000ff0 overlaps"),
    ("mask with a gap", with_masks(0xF0F, 0xF0, 0xF000), "red mask 0x00000f0f is not one run of bits"),
    ("empty mask", with_masks(0xFF0000, 0, 0xFF), "green mask is empty"),
    ("mask past a 16-bit pixel", with_masks(0xF800, 0x7E0, 0x1F0000, bits=16), "blue mask .* past a 16-bit pixel"),
    ("masks for 24-bit pixels other than BGR", with_masks(0xFF, 0xFF00, 0xFF0000, bits=24),
     r"24-bit ones only as plain BGR .* not 0x000000ff, 0x0000ff00, 0x00ff0000, 0x00000000"),
    ("alpha mask within 24-bit pixels",
     bmp(info_header(5, 3, 24, size=124, compression=3, masks=(0xFF0000, 0xFF00, 0xFF, 0x01800000)), [bytes(15)] * 3),
     r"24-bit ones only as plain BGR .* 0x000000ff, 0x01800000"),
    ("alpha bit fields for 24-bit pixels", bmp(info_header(5, 3, 24, size=124, compression=6,
                                                           masks=(0xFF0000, 0xFF00, 0xFF, 0)), [bytes(15)] * 3),
     r"24-bit pixels are read with bit fields under BI_BITFIELDS \(compression 3\), not under "
     r"BI_ALPHABITFIELDS \(compression 6\)$"),
    ("zero width", rgb_file(width=0), "a width of 0"),
    ("negative width", rgb_file(width=-5), "a width of -5"),
    ("zero height", rgb_file(height=0), "a height of 0"),
    ("smallest height", rgb_file(height=-2 ** 31), "a height of -2147483648"),
    ("two planes", rgb_file(planes=2), "2 colour planes"),
    ("2-bit pixels", rgb_file(bits=2), "pixels of 2 bits are not read"),
    ("32-bit pixels in an OS/2 1.x header", bmp(core_header(5, 3, 32), [bytes(20)] * 3), "not 32"),
    ("info header of 20 bytes", rgb_file()[:14] + struct.pack("<I", 20) + rgb_file()[18:],
     "info header of 20 bytes is not read"),
]


@pytest.mark.parametrize("data, reason", [case[1:] for case in REFUSED], ids=[case[0] for case in REFUSED])
def test_refuses_what_does_not_add_up(tmp_path, data, reason):
    path = tmp_path / "refused.bmp"
    path.write_bytes(data)
    with pytest.raises(ValueError) as refused:
        read_image(str(path))
    message = str(refused.value)
    assert message.startswith("%s: cannot decode the BMP image: " % path)
    assert re.search(reason, message), message


def test_refuses_a_header_whose_pixels_the_file_cannot_hold_before_decoding(tmp_path):
    path = tmp_path / "header_only.bmp"
    path.write_bytes(bmp(info_header(16384, 16384, 24), []))
    assert path.stat().st_size == 54
    with pytest.raises(ValueError, match=r"the pixel data needs \d+ bytes from byte 54, the file holds 54"):
        read_image(str(path))


@pytest.mark.parametrize("data", [rgb_file(), rgb_file(planes=2), rgb_file()[:60]],
                         ids=["whole", "two planes", "cut in the pixel data"])
def test_refuses_by_size_first(tmp_path, data):
    path = tmp_path / "large.bmp"
    path.write_bytes(data)
    with pytest.raises(ValueError, match="is 5 x 3 pixels; .* at most 4 a side"):
        read_image(str(path), max_side=4)
