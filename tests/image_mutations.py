"""Hostile image files: seed images of every kind the readers take, and mutations of them.

Every case has a stable label ("seed/mutation parameters") and bytes made from the label alone: random
choices come from a generator seeded with the label, so a case is the same file on every run and on
every machine with the same Pillow and zlib. Seeds are made with Pillow (and, for what Pillow does not
write, by the small writers below) from the bundled images; a few files that Debian packages install
are added when present.

A mutation is what a damaged or crafted file holds: flipped bits and bytes (most of them in the
header, where a reader takes its sizes and offsets from), cuts, stated sizes and fields that lie, PNG
chunks and JPEG markers dropped, doubled or swapped, and a few files whose header promises far more
than they hold. Cuts that fall inside the pixel data must be refused: a reader may not make up the
rows that the file lacks. The seeds themselves, and the few mutations that leave a file valid, must
load.

`python3 -m tests.image_mutations FOLDER [LABEL ...]` writes the cases (all, or those labelled) to
FOLDER, for a look at one in another tool.
"""
import collections
import io
import math
import os
import random
import struct
import sys
import zlib

import numpy as np
from PIL import Image

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RESOURCES = os.path.join(ROOT, "velk", "resources")
UI = os.path.join(RESOURCES, "textures", "ui", "ui.png")
FONT = os.path.join(RESOURCES, "fonts", "dejavu_sans_0.png")
STARS = os.path.join(RESOURCES, "textures", "stars", "starmap_8k.jpg")
# Files of Debian packages, seeds when present: real files carry chunks and markers (gamma, profiles,
# JFIF, progressive scans as another encoder lays them out) that Pillow's own files lack.
DEBIAN_FILES = [
    "/usr/share/pixmaps/debian-logo.png",                 # debconf
    "/usr/share/icons/locolor/32x32/apps/gvim.png",       # vim-common
    "/usr/share/icons/hicolor/16x16/apps/openjdk-17.png",  # openjdk-17-jre
    "/usr/share/doc/nodejs/thin-white-stripe.jpg",        # nodejs
]

MAX_SIDE = 16384

# width, height: what the seed holds. header_end: where its pixel data starts (everything before is
# header, tables and palette: where bit flips are aimed more often). data_end: where its pixel data
# ends, so that a file cut before it lacks pixels.
Seed = collections.namedtuple("Seed", "name kind data width height header_end data_end")
# expect: LOADED when every reader must load the file (it is a valid image), REFUSED when every reader
# that decodes must refuse it (it lacks pixel data), None when either will do. layer: the (width,
# height) of the texture array layer the file is loaded into.
Case = collections.namedtuple("Case", "label kind make expect layer")
LOADED, REFUSED = "loaded", "refused"


# ---------------------------------------------------------------------------------------------------
# Small writers for what Pillow does not write: interlaced and 16-bit colour PNG, JPEG with restart
# markers.

def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def png_rows(samples, depth):
    """Unfiltered scanlines of `samples` (height x width x channels integers), each with filter byte 0."""
    rows = []
    for row in samples:
        if depth == 16:
            packed = row.astype(">u2").tobytes()
        elif depth == 8:
            packed = row.astype(np.uint8).tobytes()
        else:
            packed = np.packbits(np.unpackbits(row.astype(np.uint8).reshape(-1, 1), axis=1)[:, 8 - depth:]).tobytes()
        rows.append(b"\0" + packed)
    return b"".join(rows)


def png_file(samples, colour_type, depth, interlaced=False, palette=None, transparency=None):
    height, width = samples.shape[:2]
    if interlaced:
        raw = b"".join(png_rows(samples[y0::dy, x0::dx], depth) for x0, y0, dx, dy in ADAM7
                       if samples[y0::dy, x0::dx].size)
    else:
        raw = png_rows(samples, depth)
    chunks = [png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, int(interlaced)))]
    if palette is not None:
        chunks.append(png_chunk(b"PLTE", bytes(palette)))
    if transparency is not None:
        chunks.append(png_chunk(b"tRNS", bytes(transparency)))
    chunks += [png_chunk(b"IDAT", zlib.compress(raw, 9)), png_chunk(b"IEND", b"")]
    return b"\x89PNG\r\n\x1a\n" + b"".join(chunks)


def zigzag_order():
    """Natural (row-major) index of each coefficient in zigzag order."""
    cells = sorted(((y, x) for y in range(8) for x in range(8)),
                   key=lambda c: (c[0] + c[1], c[1] if (c[0] + c[1]) % 2 == 0 else c[0]))
    return [y * 8 + x for y, x in cells]


ZIGZAG = zigzag_order()
DCT = np.array([[(math.sqrt(0.5) if u == 0 else 1.0) / 2 * math.cos((2 * x + 1) * u * math.pi / 16)
                 for x in range(8)] for u in range(8)])


def huffman_codes(bits, values):
    codes, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(bits[length - 1]):
            codes[values[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


class BitWriter:
    def __init__(self):
        self.out, self.value, self.count = bytearray(), 0, 0

    def put(self, value, length):
        self.value = (self.value << length) | (value & ((1 << length) - 1))
        self.count += length
        while self.count >= 8:
            self.count -= 8
            byte = (self.value >> self.count) & 0xFF
            self.out.append(byte)
            if byte == 0xFF:
                self.out.append(0)

    def flush(self):
        if self.count:
            self.put(0x7F, 8 - self.count)


def jpeg_with_restarts(image, interval, **save):
    """`image` as a baseline JPEG with a restart marker after every `interval` MCUs. Pillow writes the
    tables and frame; the scan is coded again here with those tables, since Pillow writes no restart
    markers."""
    plain = io.BytesIO()
    image.save(plain, "JPEG", optimize=False, **save)
    pieces = jpeg_pieces(plain.getvalue())
    tables, huffman, frame = {}, {}, None
    for kind, code, data in pieces:
        body = data[4:]
        if code == 0xDB:
            while body:
                tables[body[0] & 15] = np.zeros(64)
                tables[body[0] & 15][ZIGZAG] = list(body[1:65])
                body = body[65:]
        elif code == 0xC4:
            while body:
                count = sum(body[1:17])
                huffman[body[0]] = huffman_codes(body[1:17], body[17:17 + count])
                body = body[17 + count:]
        elif code == 0xC0:
            frame = [(body[6 + 3 * i], body[7 + 3 * i] >> 4, body[7 + 3 * i] & 15, body[8 + 3 * i])
                     for i in range(body[5])]
        elif code == 0xDA:
            selectors = {body[1 + 2 * i]: body[2 + 2 * i] for i in range(body[0])}
    planes = np.asarray(image.convert("YCbCr") if len(frame) == 3 else image.convert("L"), dtype=float)
    planes = planes.reshape(image.height, image.width, -1)
    most_h, most_v = max(c[1] for c in frame), max(c[2] for c in frame)
    across, down = -(-image.width // (8 * most_h)), -(-image.height // (8 * most_v))
    padded = np.pad(planes, ((0, down * 8 * most_v - image.height), (0, across * 8 * most_h - image.width), (0, 0)),
                    mode="edge")
    blocks = []
    for index, (_, h, v, table) in enumerate(frame):
        plane = padded[..., index]
        plane = plane.reshape(plane.shape[0] // (most_v // v), most_v // v,
                              plane.shape[1] // (most_h // h), most_h // h).mean(axis=(1, 3))
        coefficients = np.einsum("ux,...xy,vy->...uv", DCT, plane.reshape(down * v, 8, across * h, 8)
                                 .transpose(0, 2, 1, 3) - 128, DCT)
        blocks.append(np.rint(coefficients / tables[table].reshape(8, 8)).astype(int).reshape(down * v, across * h, 64))
    out, previous, restarts = BitWriter(), [0] * len(frame), 0
    for number in range(across * down):
        if number and number % interval == 0:
            out.flush()
            out.out += bytes([0xFF, 0xD0 + restarts % 8])
            restarts += 1
            previous = [0] * len(frame)
        my, mx = divmod(number, across)
        for index, (identifier, h, v, _) in enumerate(frame):
            dc_codes, ac_codes = huffman[selectors[identifier] >> 4], huffman[0x10 | selectors[identifier] & 15]
            for by in range(v):
                for bx in range(h):
                    block = blocks[index][my * v + by, mx * h + bx][ZIGZAG].tolist()
                    difference, previous[index] = block[0] - previous[index], block[0]
                    size = abs(difference).bit_length()
                    out.put(*dc_codes[size])
                    out.put(difference if difference >= 0 else difference - 1, size)
                    run = 0
                    for value in block[1:]:
                        if value == 0:
                            run += 1
                            continue
                        while run > 15:
                            out.put(*ac_codes[0xF0])
                            run -= 16
                        size = abs(value).bit_length()
                        out.put(*ac_codes[run << 4 | size])
                        out.put(value if value >= 0 else value - 1, size)
                        run = 0
                    if run:
                        out.put(*ac_codes[0x00])
    out.flush()
    head = b"".join(data for kind, code, data in pieces if kind == "marker" and code not in (0xDA, 0xD9))
    scan = next(data for kind, code, data in pieces if code == 0xDA)
    return head + b"\xff\xdd\x00\x04" + struct.pack(">H", interval) + scan + bytes(out.out) + b"\xff\xd9"


# ---------------------------------------------------------------------------------------------------
# The structure of the files, for mutations that know it.

PngChunk = collections.namedtuple("PngChunk", "start kind body")


def png_chunks(data):
    """The chunks after the signature, as far as they are whole."""
    chunks, position = [], 8
    while position + 12 <= len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        if position + 12 + length > len(data):
            break
        chunks.append(PngChunk(position, kind, data[position + 8:position + 8 + length]))
        position += 12 + length
    return chunks


def png_of(chunks):
    return b"\x89PNG\r\n\x1a\n" + b"".join(png_chunk(c.kind, c.body) for c in chunks)


# Markers without a length: SOI, EOI, TEM and the restart markers.
STANDALONE = {0xD8, 0xD9, 0x01} | set(range(0xD0, 0xD8))


def jpeg_pieces(data):
    """The file as ("marker", code, bytes) and ("data", None, bytes) pieces that join to it again:
    markers with their segments, and the entropy-coded data between them."""
    pieces, position = [], 0
    while position < len(data):
        if data[position] == 0xFF and position + 1 < len(data) and data[position + 1] not in (0x00, 0xFF):
            code = data[position + 1]
            end = position + 2
            if code not in STANDALONE and position + 4 <= len(data):
                end = position + 2 + struct.unpack(">H", data[position + 2:position + 4])[0]
            pieces.append(("marker", code, data[position:end]))
        else:
            end = position + 1
            while end < len(data) and not (data[end] == 0xFF and end + 1 < len(data)
                                           and data[end + 1] not in (0x00, 0xFF)):
                end += 1
            pieces.append(("data", None, data[position:end]))
        position = end
    return pieces


def jpeg_of(pieces):
    return b"".join(data for _, _, data in pieces)


def marker_name(code):
    names = {0xC4: "DHT", 0xDB: "DQT", 0xDA: "SOS", 0xDD: "DRI", 0xD8: "SOI", 0xD9: "EOI", 0xFE: "COM"}
    if code in names:
        return names[code]
    if 0xC0 <= code <= 0xCF:
        return "SOF%d" % (code - 0xC0)
    if 0xD0 <= code <= 0xD7:
        return "RST%d" % (code - 0xD0)
    if 0xE0 <= code <= 0xEF:
        return "APP%d" % (code - 0xE0)
    return "0x%02X" % code


def jpeg_bounds(data):
    """(header_end, data_end): the end of the first SOS segment and the start of EOI."""
    offset, header_end = 0, None
    for kind, code, piece in jpeg_pieces(data):
        if code == 0xDA and header_end is None:
            header_end = offset + len(piece)
        if code == 0xD9:
            return header_end, offset
        offset += len(piece)
    return header_end, len(data)


# ---------------------------------------------------------------------------------------------------
# Seeds.

def saved(image, kind, **options):
    out = io.BytesIO()
    image.save(out, kind, **options)
    return out.getvalue()


def png_seed(name, data):
    chunks = png_chunks(data)
    ihdr = chunks[0].body
    width, height = struct.unpack(">II", ihdr[:8])
    idats = [c for c in chunks if c.kind == b"IDAT"]
    return Seed(name, "png", data, width, height, idats[0].start + 8,
                idats[-1].start + 12 + len(idats[-1].body))


def jpeg_seed(name, data):
    width, height = Image.open(io.BytesIO(data)).size
    return Seed(name, "jpeg", data, width, height, *jpeg_bounds(data))


def bmp_seed(name, data):
    offset, _, width, height, _, bits = struct.unpack("<IIiiHH", data[10:30])
    # The last row's padding is no pixel data: a file may end without it.
    return Seed(name, "bmp", data, width, abs(height), offset,
                offset + (width * bits + 31) // 32 * 4 * (abs(height) - 1) + (width * bits + 7) // 8)


def tga_seed(name, data):
    identifier, map_type, image_type, _, map_length, map_depth = struct.unpack("<BBBHHB", data[:8])
    width, height, depth = struct.unpack("<HHB", data[12:17])
    start = 18 + identifier + map_type * map_length * ((map_depth + 7) // 8)
    end = start + width * height * ((depth + 7) // 8)
    if image_type >= 8:   # run-length coded: up to the footer Pillow writes
        end = len(data) - 26 if data.endswith(b"TRUEVISION-XFILE.\0") else len(data)
    return Seed(name, "tga", data, width, height, start, end)


def star_crop():
    """A 96 x 64 piece of the star map, brightened so that it holds more than black."""
    stars = Image.open(STARS)
    stars.draft("RGB", (stars.width // 4, stars.height // 4))
    piece = stars.crop((1200, 128, 1296, 192))
    return piece.point([int(255 * (v / 255) ** 0.4) for v in range(256)] * 3)


def contents(path):
    with open(path, "rb") as f:
        return f.read()


def make_seeds():
    ui = Image.open(UI)
    small = ui.crop((300, 20, 321, 33))       # odd width: BMP rows padded, PNG bits left over
    stars = star_crop()
    rng = np.random.default_rng(7)
    seeds = [
        png_seed("png-ui", contents(UI)),
        png_seed("png-font", contents(FONT)),
        png_seed("png-interlaced-rgba", png_file(np.asarray(ui.crop((0, 0, 37, 23))), 6, 8, interlaced=True)),
        png_seed("png-interlaced-palette2", png_file(rng.integers(0, 4, (17, 29, 1)), 3, 2, interlaced=True,
                                                     palette=range(12), transparency=[0, 128])),
        png_seed("png-palette-trns", saved(small.convert("RGB").quantize(16), "PNG",
                                           transparency=bytes(range(0, 256, 16)))),
        png_seed("png-palette4", saved(small.convert("RGB").quantize(16), "PNG", bits=4)),
        png_seed("png-rgb16", png_file(rng.integers(0, 65536, (16, 24, 3)), 2, 16)),
        png_seed("png-rgba16-interlaced", png_file(rng.integers(0, 65536, (9, 11, 4)), 6, 16, interlaced=True)),
        png_seed("png-grey16", saved(Image.fromarray(rng.integers(0, 65536, (16, 24)).astype(np.uint16)), "PNG")),
        png_seed("png-grey1", saved(small.convert("1"), "PNG")),
        png_seed("png-rgb-trns", saved(small.convert("RGB"), "PNG", transparency=(0, 0, 0))),
        jpeg_seed("jpeg-stars", saved(stars, "JPEG", quality=85)),
        jpeg_seed("jpeg-stars-progressive", saved(stars, "JPEG", quality=85, progressive=True)),
        jpeg_seed("jpeg-stars-444-optimized", saved(stars, "JPEG", quality=90, subsampling=0, optimize=True)),
        jpeg_seed("jpeg-grey", saved(stars.convert("L"), "JPEG", quality=85)),
        jpeg_seed("jpeg-cmyk", saved(stars.convert("CMYK").crop((0, 0, 40, 24)), "JPEG", quality=85)),
        jpeg_seed("jpeg-restarts", jpeg_with_restarts(stars.crop((0, 0, 48, 32)), 2, quality=85)),
        jpeg_seed("jpeg-grey-restarts", jpeg_with_restarts(stars.convert("L").crop((0, 0, 40, 24)), 1, quality=85)),
    ]
    for mode in ("1", "L", "P", "RGB", "RGBA"):
        seeds.append(bmp_seed("bmp-" + mode, saved(small.convert(mode), "BMP")))
    for mode in ("L", "LA", "P", "RGB", "RGBA"):
        for rle in (False, True):
            name = "tga-%s%s" % (mode, "-rle" if rle else "")
            seeds.append(tga_seed(name, saved(small.convert(mode), "TGA", rle=rle)))
    seeds.append(tga_seed("tga-RGB-rle-top-down", saved(small.convert("RGB"), "TGA", rle=True, orientation=1)))
    seeds.append(tga_seed("tga-RGBA-id", saved(small, "TGA", id_section=b"velk")))
    for path in DEBIAN_FILES:
        if os.path.exists(path):
            data = contents(path)
            name = "debian-" + os.path.basename(path)
            seeds.append(png_seed(name, data) if data.startswith(b"\x89PNG") else jpeg_seed(name, data))
    return seeds


# ---------------------------------------------------------------------------------------------------
# Mutations of a seed: each yields (parameters, expectation, maker of the bytes); a maker takes the
# seed and a random generator seeded with the case's label.

FLIPS = 24
SETS = 12
FILLS = 4
INTERESTING = [0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF]
CUT_FRACTIONS = [0.02, 0.1, 0.25, 0.5, 0.75, 0.9, 0.98]


def aimed_offset(seed, rng):
    """An offset in the header two times in three, anywhere otherwise."""
    if rng.random() < 2 / 3:
        return rng.randrange(min(seed.header_end, len(seed.data)))
    return rng.randrange(len(seed.data))


def flip(seed, rng):
    data = bytearray(seed.data)
    for _ in range(rng.randint(1, 3)):
        data[aimed_offset(seed, rng)] ^= 1 << rng.randrange(8)
    return bytes(data)


def set_byte(seed, rng):
    data = bytearray(seed.data)
    data[aimed_offset(seed, rng)] = rng.choice(INTERESTING)
    return bytes(data)


def fill_span(seed, rng):
    data = bytearray(seed.data)
    start = rng.randrange(seed.header_end, max(seed.header_end + 1, seed.data_end))
    length = rng.randint(1, 64)
    data[start:start + length] = bytes([rng.choice((0x00, 0xFF))]) * len(data[start:start + length])
    return bytes(data)


def put(data, offset, form, value):
    data = bytearray(data)
    struct.pack_into(form, data, offset, value)
    return bytes(data)


def generic_mutations(seed):
    for number in range(FLIPS):
        yield "flip %02d" % number, None, flip
    for number in range(SETS):
        yield "byte %02d" % number, None, set_byte
    for number in range(FILLS):
        yield "fill %02d" % number, None, fill_span
    cuts = {int(len(seed.data) * fraction) for fraction in CUT_FRACTIONS}
    cuts |= {seed.header_end - 1, seed.header_end, seed.data_end - 1, seed.data_end, len(seed.data) - 1}
    for cut in sorted(cuts):
        if 0 < cut < len(seed.data):
            yield ("cut at %d of %d" % (cut, len(seed.data)), REFUSED if cut < seed.data_end else None,
                   lambda s, r, cut=cut: s.data[:cut])
    yield "garbage after", None, lambda s, r: s.data + r.randbytes(64)
    yield "twice over", None, lambda s, r: s.data + s.data


SIZES_PNG = [0, 1, 2 ** 31 - 1, 2 ** 31, 2 ** 32 - 1, MAX_SIDE, MAX_SIDE + 1]


def png_mutations(seed):
    chunks = png_chunks(seed.data)
    ihdr = chunks[0].body

    def with_ihdr(offset, form, value):
        return lambda s, r: png_of([chunks[0]._replace(body=put(ihdr, offset, form, value))] + chunks[1:])

    for field, offset, base in (("width", 0, seed.width), ("height", 4, seed.height)):
        for value in sorted(set(SIZES_PNG + [base - 1, base + 1, base * 2, base // 2])):
            yield "IHDR %s %d" % (field, value), None, with_ihdr(offset, ">I", value)
    for field, offset, values in (("depth", 8, [0, 1, 2, 3, 4, 8, 16, 32, 255]),
                                  ("colour type", 9, [0, 1, 2, 3, 4, 5, 6, 7, 255]),
                                  ("compression", 10, [1, 255]), ("filter", 11, [1, 64]),
                                  ("interlace", 12, [0, 1, 2])):
        for value in values:
            if value != ihdr[offset]:
                yield "IHDR %s %d" % (field, value), None, with_ihdr(offset, "B", value)
    yield "IHDR length 12", None, lambda s, r: png_of([chunks[0]._replace(body=ihdr[:12])] + chunks[1:])
    yield "IHDR length 14", None, lambda s, r: png_of([chunks[0]._replace(body=ihdr + b"\0")] + chunks[1:])
    kinds = []
    for chunk in chunks:
        if chunk.kind not in kinds:
            kinds.append(chunk.kind)
    for kind in kinds:
        first = next(i for i, c in enumerate(chunks) if c.kind == kind)
        name = kind.decode("latin-1")
        yield "drop %s" % name, None, lambda s, r, kind=kind: png_of([c for c in chunks if c.kind != kind])
        yield "double %s" % name, None, lambda s, r, i=first: png_of(chunks[:i + 1] + chunks[i:])
        if 0 < first < len(chunks) - 1:
            yield ("swap %s with the next" % name, None,
                   lambda s, r, i=first: png_of(chunks[:i] + [chunks[i + 1], chunks[i]] + chunks[i + 2:]))
            yield ("move %s to the end" % name, None,
                   lambda s, r, i=first: png_of(chunks[:i] + chunks[i + 1:] + [chunks[i]]))
    idats = [i for i, c in enumerate(chunks) if c.kind == b"IDAT"]
    data = b"".join(chunks[i].body for i in idats)
    before, after = chunks[:idats[0]], [c for c in chunks[idats[0]:] if c.kind != b"IDAT"]

    def idat_pieces(size):
        return lambda s, r: png_of(before + [PngChunk(0, b"IDAT", data[i:i + size]) for i in range(0, len(data), size)]
                                   + after)

    for size in (1, 7, 4096):
        yield "IDAT in pieces of %d" % size, LOADED, idat_pieces(size)
    yield "empty IDAT first", None, lambda s, r: png_of(before + [PngChunk(0, b"IDAT", b"")] + chunks[idats[0]:])
    for where, index in (("first", idats[0]), ("last", idats[-1])):
        offset = chunks[index].start + 8 + len(chunks[index].body)
        yield ("%s IDAT CRC broken" % where, REFUSED,
               lambda s, r, offset=offset: put(s.data, offset, ">I", struct.unpack_from(">I", s.data, offset)[0] ^ 1))
        yield ("%s IDAT data flipped, CRC kept" % where, REFUSED,
               lambda s, r, offset=offset: put(s.data, offset - 1, "B", s.data[offset - 1] ^ 0x10))
    inflated = zlib.decompress(data)
    def with_stream(stream):
        return png_of(before + [PngChunk(0, b"IDAT", stream)] + after)

    yield "zlib stream of garbage", None, lambda s, r: with_stream(r.randbytes(len(data)))
    yield "zlib Adler checksum wrong", None, lambda s, r: with_stream(data[:-4] + bytes(4))
    row = len(inflated) // seed.height
    yield "zlib stream one row short", REFUSED, lambda s, r: with_stream(zlib.compress(inflated[:-row]))
    yield "zlib stream with rows to spare", None, lambda s, r: with_stream(zlib.compress(inflated + inflated))
    for filter_type in (5, 255):
        raw = bytearray(inflated)
        raw[0] = filter_type
        yield ("filter type %d in the first row" % filter_type, None,
               lambda s, r, raw=bytes(raw): with_stream(zlib.compress(raw)))
    # The case of a chunk name's first letter tells whether a reader may skip the chunk.
    for name, expect in (("critical", None), ("ancillary", LOADED)):
        kind = b"VLKx" if name == "critical" else b"vlKx"
        yield ("%s chunk unknown" % name, expect,
               lambda s, r, kind=kind: png_of(before + [PngChunk(0, kind, bytes(8))] + chunks[idats[0]:]))
    for name, length in (("2^31", 2 ** 31), ("2^31-1", 2 ** 31 - 1), ("past the end", len(seed.data)), ("0", 0)):
        yield ("first IDAT length %s" % name, REFUSED,
               lambda s, r, length=length: put(s.data, chunks[idats[0]].start, ">I", length))
    plte = [i for i, c in enumerate(chunks) if c.kind == b"PLTE"]
    if plte:
        i = plte[0]
        for entries in (0, 1, 257):
            yield ("PLTE of %d entries" % entries, None,
                   lambda s, r, entries=entries: png_of(chunks[:i] + [chunks[i]._replace(body=bytes(3 * entries))]
                                                        + chunks[i + 1:]))
        yield "PLTE length not a multiple of 3", None, lambda s, r: png_of(
            chunks[:i] + [chunks[i]._replace(body=chunks[i].body + b"\0")] + chunks[i + 1:])
    trns = [i for i, c in enumerate(chunks) if c.kind == b"tRNS"]
    if trns:
        i = trns[0]
        for size in (0, 1, 300):
            yield ("tRNS of %d bytes" % size, None,
                   lambda s, r, size=size: png_of(chunks[:i] + [chunks[i]._replace(body=bytes(size))] + chunks[i + 1:]))
    elif ihdr[9] in (0, 2, 3):
        yield "tRNS added", None, lambda s, r: png_of(before + [PngChunk(0, b"tRNS", b"\0\1" * 3)] + chunks[idats[0]:])


def garbage(rng):
    """A few random bytes, none of them 0xFF: no marker."""
    return bytes(b % 255 for b in rng.randbytes(rng.randint(1, 16)))


def jpeg_mutations(seed):
    pieces = jpeg_pieces(seed.data)

    def replaced(index, data):
        return jpeg_of(pieces[:index] + [("marker", pieces[index][1], data)] + pieces[index + 1:])

    sof = next(i for i, p in enumerate(pieces) if 0xC0 <= p[1] <= 0xCF and p[1] not in (0xC4, 0xC8, 0xCC))
    segment = pieces[sof][2]
    for field, offset, base in (("height", 5, seed.height), ("width", 7, seed.width)):
        for value in sorted({0, 1, base - 1, base + 1, base * 2, MAX_SIDE, MAX_SIDE + 1, 65535}):
            yield ("SOF %s %d" % (field, value), None,
                   lambda s, r, o=offset, v=value: replaced(sof, put(segment, o, ">H", v)))
    for value in (0, 1, 12, 16):
        yield "SOF precision %d" % value, None, lambda s, r, v=value: replaced(sof, put(segment, 4, "B", v))
    for value in (0, 1, 2, 4, 255):
        if value != segment[9]:
            yield "SOF components %d" % value, None, lambda s, r, v=value: replaced(sof, put(segment, 9, "B", v))
    for component in range(min(segment[9], 2)):
        base = 10 + 3 * component
        for value in (0x00, 0x11, 0x14, 0x41, 0x44, 0x55, 0xFF):
            if value != segment[base + 1]:
                yield ("SOF component %d sampling 0x%02X" % (component, value), None,
                       lambda s, r, o=base + 1, v=value: replaced(sof, put(segment, o, "B", v)))
        for value in (1, 3, 4, 255):
            if value != segment[base + 2]:
                yield ("SOF component %d table %d" % (component, value), None,
                       lambda s, r, o=base + 2, v=value: replaced(sof, put(segment, o, "B", v)))
    if segment[9] > 1:
        yield "SOF component ids the same", None, lambda s, r: replaced(sof, put(segment, 13, "B", segment[10]))
    for code in (0xC0, 0xC1, 0xC2, 0xC3, 0xC5, 0xC9, 0xCA, 0xCB, 0xCF):
        if code != segment[1]:
            yield "SOF marker %s" % marker_name(code), None, lambda s, r, c=code: replaced(sof, put(segment, 1, "B", c))
    # Each kind of marker: the first, second and last of it dropped, doubled, its length wrong.
    by_code = collections.defaultdict(list)
    for index, (kind, code, _) in enumerate(pieces):
        if kind == "marker":
            by_code[code].append(index)
    for code, indices in sorted(by_code.items()):
        chosen = sorted({indices[0], indices[min(1, len(indices) - 1)], indices[-1]})
        for number, index in enumerate(chosen):
            name = "%s #%d" % (marker_name(code), indices.index(index))
            yield "drop %s" % name, None, lambda s, r, i=index: jpeg_of(pieces[:i] + pieces[i + 1:])
            yield "double %s" % name, None, lambda s, r, i=index: jpeg_of(pieces[:i + 1] + pieces[i:])
            if code in STANDALONE:
                continue
            length = struct.unpack(">H", pieces[index][2][2:4])[0]
            for value in sorted({0, 1, 2, length - 1, length + 1, 0xFFFF}):
                yield ("%s length %d" % (name, value), None,
                       lambda s, r, i=index, v=value: replaced(i, put(pieces[i][2], 2, ">H", v)))
    headers = [i for i, p in enumerate(pieces) if p[0] == "marker" and 0 < i and pieces[i - 1][0] == "marker"
               and pieces[i][1] not in (0xD8, 0xD9)]
    for index in headers[:6]:
        name = "%s #%d" % (marker_name(pieces[index][1]), by_code[pieces[index][1]].index(index))
        yield ("swap %s with the one before" % name, None,
               lambda s, r, i=index: jpeg_of(pieces[:i - 1] + [pieces[i], pieces[i - 1]] + pieces[i + 1:]))
        yield ("garbage before %s" % name, None,
               lambda s, r, i=index: jpeg_of(pieces[:i] + [("data", None, garbage(r))] + pieces[i:]))
        yield ("fill bytes before %s" % name, None,
               lambda s, r, i=index: jpeg_of(pieces[:i] + [("data", None, b"\xff" * 5)] + pieces[i:]))
    restarts = [i for i, p in enumerate(pieces) if 0xD0 <= (p[1] or 0) <= 0xD7]
    for index in restarts[:1] + restarts[len(restarts) // 2:len(restarts) // 2 + 1]:
        yield ("RST at %d numbered one on" % index, None,
               lambda s, r, i=index: replaced(i, bytes([0xFF, 0xD0 + (pieces[i][1] - 0xCF) % 8])))
        yield ("garbage after RST at %d" % index, None,
               lambda s, r, i=index: jpeg_of(pieces[:i + 1] + [("data", None, r.randbytes(8))] + pieces[i + 1:]))
    data = [i for i, p in enumerate(pieces) if p[0] == "data"]
    if data:
        index = data[0]
        half = ("data", None, pieces[index][2][:len(pieces[index][2]) // 2])
        yield ("EOI inside the scan", REFUSED,
               lambda s, r: jpeg_of(pieces[:index] + [half, ("marker", 0xD9, b"\xff\xd9")] + pieces[index + 1:]))
    scan = [i for i, p in enumerate(pieces) if p[1] == 0xDA]
    for index in sorted({scan[0], scan[-1]}):
        segment_sos = pieces[index][2]
        count = segment_sos[4]
        spectral = 5 + 2 * count
        changes = [("components", 4, v) for v in sorted({0, count + 1, 5})]
        changes += [("component selector", 5, 9), ("table selectors", 6, 0x44), ("table selectors", 6, 0xFF)]
        changes += [("Ss", spectral, v) for v in (1, 63, 64)]
        changes += [("Se", spectral + 1, v) for v in (0, 64, 255)]
        changes += [("Ah/Al", spectral + 2, v) for v in (0x01, 0x10, 0xDD, 0xFF)]
        for field, offset, value in changes:
            if offset < len(segment_sos) and segment_sos[offset] != value:
                yield ("SOS #%d %s %d" % (scan.index(index), field, value), None,
                       lambda s, r, i=index, o=offset, v=value: replaced(i, put(pieces[i][2], o, "B", v)))
    tables = [i for i, p in enumerate(pieces) if p[1] == 0xC4]
    if tables:
        index = tables[0]
        body = pieces[index][2]
        yield "DHT class and id 0x1F", None, lambda s, r: replaced(index, put(body, 4, "B", 0x1F))
        yield "DHT counts over 256 codes", None, lambda s, r: replaced(index, put(body, 20, "B", 255))
        yield "DHT counts all zero", None, lambda s, r: replaced(index, body[:5] + bytes(16) + body[21:])
        yield "DHT counts too many for their length", None, lambda s, r: replaced(index, put(body, 5, "B", 3))
    quant = [i for i, p in enumerate(pieces) if p[1] == 0xDB]
    if quant:
        index = quant[0]
        body = pieces[index][2]
        for value in (0x10, 0x04, 0xF0):
            yield ("DQT precision and id 0x%02X" % value, None,
                   lambda s, r, v=value: replaced(index, put(body, 4, "B", v)))
        yield "DQT all zero", None, lambda s, r: replaced(index, body[:5] + bytes(64) + body[69:])
    interval = [i for i, p in enumerate(pieces) if p[1] == 0xDD]
    if interval:
        for value in (0, 1, 0xFFFF):
            yield ("DRI %d" % value, None,
                   lambda s, r, v=value: replaced(interval[0], put(pieces[interval[0]][2], 4, ">H", v)))
    else:
        restart = ("marker", 0xDD, b"\xff\xdd\x00\x04\x00\x01")
        yield "DRI 1 added", None, lambda s, r: jpeg_of(pieces[:sof] + [restart] + pieces[sof:])
    yield "SOI twice", None, lambda s, r: b"\xff\xd8" + s.data
    # Scans without their data: Huffman-coded ones stop at the next marker; arithmetic-coded ones
    # decode on from zeros that libjpeg feeds in, and must be refused all the same.
    empty = [p for p in pieces if p[0] != "data" and not 0xD0 <= p[1] <= 0xD7]
    yield "scan data dropped", REFUSED, lambda s, r: jpeg_of(empty)
    arithmetic = 0xC9 if segment[1] in (0xC0, 0xC1) else 0xCA if segment[1] == 0xC2 else None
    if arithmetic:
        coded = [p if i != sof else ("marker", arithmetic, put(segment, 1, "B", arithmetic))
                 for i, p in enumerate(pieces)]
        yield "marked arithmetic-coded", None, lambda s, r: jpeg_of(coded)
        yield ("marked arithmetic-coded, scan data dropped", REFUSED,
               lambda s, r: jpeg_of(p for i, p in enumerate(coded) if p[0] != "data" and not 0xD0 <= p[1] <= 0xD7))


def bmp_mutations(seed):
    data, width, height = seed.data, seed.width, seed.height
    offset = struct.unpack("<I", data[10:14])[0]
    fields = [
        ("file size", 2, "<I", [0, 1, len(data) + 1, 2 ** 32 - 1]),
        ("pixel offset", 10, "<I", [0, 14, 54, offset - 1, offset + 1, len(data), len(data) + 1, 2 ** 31, 2 ** 32 - 1]),
        ("header size", 14, "<I", [0, 12, 16, 52, 56, 64, 108, 124, 125, 2 ** 32 - 1]),
        ("width", 18, "<i", [0, 1, -1, width - 1, width + 1, 2 * width, MAX_SIDE, MAX_SIDE + 1, 2 ** 31 - 1, -2 ** 31]),
        ("height", 22, "<i", [0, 1, -1, -height, height - 1, height + 1, MAX_SIDE, MAX_SIDE + 1, -MAX_SIDE,
                              2 ** 31 - 1, -2 ** 31]),
        ("planes", 26, "<H", [0, 2, 0xFFFF]),
        ("bits", 28, "<H", [0, 1, 2, 4, 8, 16, 24, 32, 64, 0xFFFF]),
        ("compression", 30, "<I", [1, 2, 3, 4, 5, 6, 11, 2 ** 32 - 1]),
        ("image size", 34, "<I", [1, 2 ** 32 - 1]),
        ("colours used", 46, "<I", [1, 2, 255, 256, 257, 2 ** 31, 2 ** 32 - 1]),
        ("important colours", 50, "<I", [1, 2 ** 32 - 1]),
    ]
    for field, position, form, values in fields:
        current = struct.unpack_from(form, data, position)[0]
        for value in values:
            if value != current:
                yield "%s %d" % (field, value), None, lambda s, r, p=position, f=form, v=value: put(s.data, p, f, v)
    yield "header only", REFUSED, lambda s, r: s.data[:offset]


def tga_mutations(seed):
    data, width, height = seed.data, seed.width, seed.height
    fields = [
        ("id length", 0, "B", [1, 255]),
        ("colour map type", 1, "B", [0, 1, 2, 255]),
        ("image type", 2, "B", [0, 1, 2, 3, 9, 10, 11, 32, 33, 255]),
        ("colour map first", 3, "<H", [1, 255, 0xFFFF]),
        ("colour map length", 5, "<H", [0, 1, 255, 257, 0xFFFF]),
        ("colour map depth", 7, "B", [0, 8, 15, 16, 24, 32, 255]),
        ("x origin", 8, "<H", [1, 0xFFFF]),
        ("y origin", 10, "<H", [1, 0xFFFF]),
        ("width", 12, "<H", [0, 1, width - 1, width + 1, 2 * width, MAX_SIDE, MAX_SIDE + 1, 0xFFFF]),
        ("height", 14, "<H", [0, 1, height - 1, height + 1, 2 * height, MAX_SIDE, MAX_SIDE + 1, 0xFFFF]),
        ("depth", 16, "B", [0, 1, 8, 15, 16, 24, 32, 33, 255]),
        ("descriptor", 17, "B", [0x00, 0x08, 0x0F, 0x10, 0x20, 0x28, 0x30, 0xC0, 0xFF]),
    ]
    for field, position, form, values in fields:
        current = struct.unpack_from(form, data, position)[0]
        for value in values:
            if value != current:
                yield "%s %d" % (field, value), None, lambda s, r, p=position, f=form, v=value: put(s.data, p, f, v)
    if data[2] >= 8:
        # The first packet's header: a run or a raw packet of 128 pixels, more than a row holds.
        for value in (0xFF, 0x7F, 0x80):
            yield ("first packet 0x%02X" % value, None,
                   lambda s, r, v=value: put(s.data, seed.header_end, "B", v))
    yield "header only", REFUSED, lambda s, r: s.data[:seed.header_end]


FORMAT_MUTATIONS = {"png": png_mutations, "jpeg": jpeg_mutations, "bmp": bmp_mutations, "tga": tga_mutations}


# ---------------------------------------------------------------------------------------------------
# Files that promise far more than they hold, or hold a great deal in few bytes.

def deflated_zeros(count, level=9):
    compressor, block, out = zlib.compressobj(level), bytes(1 << 20), []
    while count > 0:
        out.append(compressor.compress(block[:min(count, len(block))]))
        count -= len(block)
    return b"".join(out) + compressor.flush()


def png_declared(width, height, stream, depth=8, colour_type=6):
    """A PNG of the size given whose one IDAT holds `stream` (None: no IDAT)."""
    header = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0)
    data = png_chunk(b"IDAT", stream) if stream is not None else b""
    return b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + data + png_chunk(b"IEND", b"")


def jpeg_declared(width, height, progressive, scan=b""):
    frame = struct.pack(">BHHB", 8, height, width, 3) + b"\x01\x11\x00\x02\x11\x00\x03\x11\x00"
    quant = b"\xff\xdb\x00\x43\x00" + bytes([1] * 64)
    # One DC and one AC table of a single one-bit code each, enough for a scan to start.
    huffman = b"".join(b"\xff\xc4\x00\x14" + bytes([kind, 1] + [0] * 15) + b"\x00" for kind in (0x00, 0x10))
    sos = b"\xff\xda\x00\x0c\x03\x01\x00\x02\x00\x03\x00" + (b"\x00\x00\x00" if progressive else b"\x00\x3f\x00")
    return (b"\xff\xd8" + quant + (b"\xff\xc2" if progressive else b"\xff\xc0") + struct.pack(">H", 2 + len(frame))
            + frame + huffman + sos + scan + b"\xff\xd9")


def jpeg_arithmetic_scans(side, scans):
    """A grey arithmetic-coded JPEG of `side` pixels a side: `scans` of 1 holds one sequential scan,
    more a progressive sequence (DC, then each AC coefficient's first and refining scans); every scan
    without data, which libjpeg decodes from the zeros it feeds in for data that is not there."""
    frame = struct.pack(">HBHHB", 11, 8, side, side, 1) + b"\x01\x11\x00"
    quant = b"\xff\xdb\x00\x43\x00" + bytes([1] * 64)

    def scan(first, last, high, low):
        return b"\xff\xda\x00\x08\x01\x01\x00" + bytes([first, last, high << 4 | low])

    if scans == 1:
        return b"\xff\xd8" + quant + b"\xff\xc9" + frame + scan(0, 63, 0, 0) + b"\xff\xd9"
    sequence = [scan(0, 0, 0, 0)]
    for k in range(1, 64):
        sequence += [scan(k, k, 0, 13)] + [scan(k, k, bit + 1, bit) for bit in range(12, -1, -1)]
    return b"\xff\xd8" + quant + b"\xff\xca" + frame + b"".join(sequence[:scans]) + b"\xff\xd9"


def jpeg_end_of_band_scans(side):
    """A grey progressive JPEG of `side` pixels a side whose 883 scans (DC, then each AC coefficient's
    first and refining scans) code every block in runs of 32767 end-of-band blocks: a few hundred bytes
    a scan, each of which libjpeg goes over every block of the image for."""
    blocks = (side // 8) ** 2
    rest = blocks % 32767
    rest_bits = rest.bit_length() - 1 if rest else 14
    head = (b"\xff\xd8\xff\xdb\x00\x43\x00" + bytes([1] * 64)
            + b"\xff\xc2\x00\x0b\x08" + struct.pack(">HH", side, side) + b"\x01\x01\x11\x00"
            # DC: one code, for "no change". AC: two codes, end-of-band runs of 2^14 + 14 bits and
            # of 2^rest_bits + rest_bits bits.
            + b"\xff\xc4\x00\x14\x00" + bytes([1] + [0] * 15) + b"\x00"
            + b"\xff\xc4\x00\x15\x10" + bytes([0, 2] + [0] * 14) + bytes([0xE0, rest_bits << 4]))
    runs = BitWriter()
    for _ in range(blocks // 32767):
        runs.put(0, 2)
        runs.put(0x3FFF, 14)
    if rest:
        runs.put(1, 2)
        runs.put(rest - (1 << rest_bits), rest_bits)
    runs.flush()

    def scan(first, last, high, low):
        return b"\xff\xda\x00\x08\x01\x01\x00" + bytes([first, last, high << 4 | low])

    out = [head, scan(0, 0, 0, 0), bytes((blocks + 7) // 8)]
    for k in range(1, 64):
        out += [scan(k, k, 0, 13), bytes(runs.out)]
        for bit in range(12, -1, -1):
            out += [scan(k, k, bit + 1, bit), bytes(runs.out)]
    return b"".join(out) + b"\xff\xd9"


def bmp_declared(width, height, bits=24, compression=0, pixels=b""):
    offset = 54 + (1024 if bits == 8 else 0)
    return (b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
            + struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(pixels), 2835, 2835, 0, 0)
            + bytes(offset - 54) + pixels)


def tga_declared(width, height, image_type=2, depth=24, pixels=b""):
    return struct.pack("<BBBHHBHHHHBB", 0, 0, image_type, 0, 0, 0, 0, 0, width, height, depth, 0) + pixels


def bomb_cases():
    """(label, expectation, layer, maker) of files made whole here, not from a seed."""
    small = (16, 16)
    tiny = zlib.compress(bytes(4 * 64 + 1))
    side = MAX_SIDE
    yield "png 16384 x 16384 with one row of data", REFUSED, small, lambda: png_declared(side, side, tiny)
    yield "png 16385 x 1", REFUSED, small, lambda: png_declared(side + 1, 1, zlib.compress(bytes(4 * (side + 1) + 1)))
    yield "png 1 x 16385", REFUSED, small, lambda: png_declared(1, side + 1, zlib.compress(bytes(5 * (side + 1))))
    yield "png 2^31-1 square", REFUSED, small, lambda: png_declared(2 ** 31 - 1, 2 ** 31 - 1, tiny)
    yield "png 16384 x 16384 header only", REFUSED, small, lambda: png_declared(side, side, None)
    yield "png 1 x 1 inflating 64 MiB", None, (1, 1), lambda: png_declared(1, 1, deflated_zeros(64 << 20))
    yield ("png 4096 x 4096 grey 1-bit zeros", LOADED, (4096, 4096),
           lambda: png_declared(4096, 4096, deflated_zeros(4096 * (1 + 512)), 1, 0))
    yield ("png 8192 x 8192 grey 1-bit zeros", LOADED, small,
           lambda: png_declared(8192, 8192, deflated_zeros(8192 * (1 + 1024)), 1, 0))
    yield ("png 16384 x 16384 16-bit, rows of zeros run short", REFUSED, small,
           lambda: png_declared(side, side, deflated_zeros((1 + side * 8) * 64), 16, 6))
    for progressive in (False, True):
        kind = "progressive" if progressive else "baseline"
        yield ("jpeg %s 16384 x 16384 header only" % kind, REFUSED, small,
               lambda p=progressive: jpeg_declared(side, side, p))
        yield ("jpeg %s 16384 x 16384 with 64 bytes of scan" % kind, REFUSED, small,
               lambda p=progressive: jpeg_declared(side, side, p, bytes(64)))
        yield ("jpeg %s 65535 x 65535" % kind, REFUSED, small,
               lambda p=progressive: jpeg_declared(65535, 65535, p, bytes(64)))
        yield "jpeg %s 16384 x 1" % kind, REFUSED, small, lambda p=progressive: jpeg_declared(side, 1, p, bytes(64))
    yield ("jpeg arithmetic 1024 x 1024 with an empty scan", REFUSED, (1024, 1024),
           lambda: jpeg_arithmetic_scans(1024, 1))
    yield ("jpeg arithmetic progressive 1024 x 1024, 100 empty scans", REFUSED, (1024, 1024),
           lambda: jpeg_arithmetic_scans(1024, 100))
    # Few bytes, much work: every scan goes over the whole image, up to the reader's bound on scans.
    yield ("jpeg arithmetic progressive 16384 x 16384, 883 empty scans", REFUSED, small,
           lambda: jpeg_arithmetic_scans(side, 883))
    yield ("jpeg progressive 16384 x 16384, 883 scans of end-of-band runs", REFUSED, small,
           lambda: jpeg_end_of_band_scans(side))
    yield "bmp 16384 x 16384 header only", REFUSED, small, lambda: bmp_declared(side, side)
    yield "bmp 16384 x -16384 header only", REFUSED, small, lambda: bmp_declared(side, -side)
    yield "bmp 2^31-1 x 1", REFUSED, small, lambda: bmp_declared(2 ** 31 - 1, 1, pixels=bytes(64))
    yield "bmp 65536 x 65536 8-bit", REFUSED, small, lambda: bmp_declared(65536, 65536, 8, pixels=bytes(64))
    # Run-length coded 8-bit: an end-of-bitmap code at once, or after moves past the picture's end.
    yield "bmp rle8 16384 x 16384 ended at once", None, small, lambda: bmp_declared(side, side, 8, 1, b"\x00\x01")
    yield ("bmp rle8 16384 x 16384 moved past the end", None, small,
           lambda: bmp_declared(side, side, 8, 1, b"\x00\x02\xff\xff" * 8 + b"\x00\x01"))
    yield "tga 65535 x 65535 header only", REFUSED, small, lambda: tga_declared(65535, 65535)
    yield "tga 16384 x 16384 header only", REFUSED, small, lambda: tga_declared(side, side)
    # Run-length coded grey: 4096 x 4096 pixels in 256 KiB of 128-pixel runs, none across a row's end.
    yield ("tga rle 4096 x 4096 of runs", LOADED, (4096, 4096),
           lambda: tga_declared(4096, 4096, 11, 8, b"\xff\x80" * (4096 * 4096 // 128)))
    yield "tga rle 16384 x 16384 with one run", REFUSED, small, lambda: tga_declared(side, side, 11, 8, b"\xff\x80")


# ---------------------------------------------------------------------------------------------------

def random_for(label):
    return random.Random(zlib.crc32(label.encode()))


def make_cases():
    """Every case, in a fixed order."""
    cases = []
    for seed in make_seeds():
        layer = (seed.width, seed.height)
        cases.append(Case("%s/as made" % seed.name, seed.kind, lambda seed=seed: seed.data, LOADED, layer))
        for mutations in (generic_mutations, FORMAT_MUTATIONS[seed.kind]):
            for parameters, expect, maker in mutations(seed):
                label = "%s/%s" % (seed.name, parameters)
                cases.append(Case(label, seed.kind, lambda seed=seed, maker=maker, label=label:
                                  maker(seed, random_for(label)), expect, layer))
    for parameters, expect, layer, maker in bomb_cases():
        cases.append(Case("bomb/" + parameters, parameters.split()[0], maker, expect, layer))
    labels = [case.label for case in cases]
    duplicates = {label for label in labels if labels.count(label) > 1}
    if duplicates:
        raise AssertionError("cases share labels: %s" % sorted(duplicates))
    return cases


EXTENSIONS = {"png": ".png", "jpeg": ".jpg", "bmp": ".bmp", "tga": ".tga"}


def file_name(label, kind):
    """A file name that tells the case: its label with what a file name cannot hold replaced."""
    return "".join(c if c.isalnum() or c in "-_." else "_" for c in label) + EXTENSIONS[kind]


if __name__ == "__main__":
    folder, wanted = sys.argv[1], set(sys.argv[2:])
    os.makedirs(folder, exist_ok=True)
    for case in make_cases():
        if not wanted or case.label in wanted:
            with open(os.path.join(folder, file_name(case.label, case.kind)), "wb") as f:
                f.write(case.make())
