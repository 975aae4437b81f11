"""Image files read and written: PNG through libpng, JPEG through libjpeg-turbo, with Pillow's decode of
the same file as the reference, bottom row first; files that end early, carry broken data or are of
another format are refused by name, never filled in."""
import glob
import io
import os
import struct
import zlib

import numpy as np
import pytest
from PIL import Image

from tests.image_mutations import jpeg_end_of_band_scans, jpeg_of, jpeg_pieces
from velk.image_file import MAX_IMAGE_SIDE, image_size, read_image, write_png

pytestmark = pytest.mark.no_gl

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONVERSIONS = {1: "L", 2: "LA", 3: "RGB", 4: "RGBA"}


def picture(path, mode, pixels):
    """Save a small picture given top row first, as image files store it."""
    array = np.array(pixels, dtype=np.uint8)
    Image.fromarray(array, mode).save(path)
    return array


def decoded(path, channels=4):
    """read_image's pixels as an array, top row first, as Pillow gives them."""
    image = read_image(str(path), channels)
    shape = (image.height, image.width) + ((channels,) if channels > 1 else ())
    return np.frombuffer(image.tobytes(), np.uint8).reshape(shape)[::-1]


def pillow(path, channels=4):
    """Pillow's pixels of `path` in `channels`, by way of RGBA: Pillow's own ways from RGB to grey and
    alpha, and from a palette to grey, drop the transparency of a tRNS chunk."""
    return np.asarray(Image.open(path).convert("RGBA").convert(CONVERSIONS[channels]))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_file(width, height, stream, depth=8, colour=6, interlace=0, extra=b""):
    """A PNG file of one IDAT chunk holding `stream`, with `extra` chunks before it."""
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra + chunk(b"IDAT", stream)
            + chunk(b"IEND", b""))


def varied(height, width, channels):
    """Pixels that differ in every channel from their neighbours."""
    values = np.arange(height * width * channels, dtype=np.uint32).reshape(height, width, channels)
    return ((values * 37 + 11) % 256).astype(np.uint8)


def test_read_image_gives_rgba_rows_bottom_first(tmp_path):
    for suffix in (".png", ".bmp", ".tga", ".jpg"):
        top_first = picture(tmp_path / ("p" + suffix), "RGB",
                            [[[255, 0, 0], [0, 255, 0], [0, 0, 255]],
                             [[10, 20, 30], [40, 50, 60], [70, 80, 90]]])
        image = read_image(str(tmp_path / ("p" + suffix)))
        assert (image.width, image.height, image.channels) == (3, 2, 4)
        pixels = np.frombuffer(image.tobytes(), np.uint8).reshape(2, 3, 4)
        expected = pillow(tmp_path / ("p" + suffix))
        if suffix != ".jpg":  # lossy: its own pixels, whatever it made of these
            assert (expected[..., :3] == top_first).all()
        assert (pixels == expected[::-1]).all() and (pixels[..., 3] == 255).all()


@pytest.mark.parametrize("mode, info", [
    ("1", {}), ("L", {}), ("L", {"transparency": 37}), ("LA", {}), ("P", {}),
    ("P", {"transparency": bytes(range(0, 256, 2))}), ("RGB", {}), ("RGB", {"transparency": (11, 48, 85)}),
    ("RGBA", {}),
])
@pytest.mark.parametrize("channels", [1, 2, 3, 4])
def test_png_images_of_every_colour_type_read_as_pillow_reads_them(tmp_path, mode, info, channels):
    source = Image.fromarray(varied(7, 13, 4), "RGBA")
    image = source.convert("P") if mode == "P" else source.convert(mode)
    image.save(tmp_path / "p.png", **info)
    ours, theirs = decoded(tmp_path / "p.png", channels), pillow(tmp_path / "p.png", channels)
    if channels <= 2 and mode in ("P", "RGB", "RGBA"):
        # Grey from colour: BT.601 weights, which libpng truncates where Pillow rounds.
        assert np.abs(ours.astype(int) - theirs).max() <= 1
    else:
        assert (ours == theirs).all()


def adam7_png(pixels):
    """An interlaced RGB PNG of `pixels` (top row first), passes built by hand: Pillow writes none."""
    height, width, _ = pixels.shape
    stream = b""
    for x0, y0, dx, dy in [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
                           (0, 1, 1, 2)]:
        sub = pixels[y0::dy, x0::dx]
        if sub.size:
            stream += b"".join(b"\x00" + row.tobytes() for row in sub)
    return png_file(width, height, zlib.compress(stream), 8, 2, interlace=1)


@pytest.mark.parametrize("size", [(1, 1), (3, 5), (9, 1), (17, 11)])
def test_interlaced_png_images_read_whole(tmp_path, size):
    pixels = varied(size[1], size[0], 3)
    (tmp_path / "i.png").write_bytes(adam7_png(pixels))
    assert (decoded(tmp_path / "i.png", 3) == pixels).all()
    assert (decoded(tmp_path / "i.png", 3) == pillow(tmp_path / "i.png", 3)).all()


def test_16_bit_png_samples_keep_their_high_byte(tmp_path):
    samples = (np.arange(5 * 3 * 4, dtype=np.uint16).reshape(5, 3, 4) * 1093 + 7).astype(">u2")
    raw = b"".join(b"\x00" + row.tobytes() for row in samples)
    (tmp_path / "deep.png").write_bytes(png_file(3, 5, zlib.compress(raw), 16, 6))
    assert (decoded(tmp_path / "deep.png") == (samples >> 8).astype(np.uint8)).all()
    assert (decoded(tmp_path / "deep.png") == pillow(tmp_path / "deep.png")).all()


def jpeg(tmp_path, name, mode="RGB", **options):
    image = Image.fromarray(varied(24, 40, 3), "RGB")
    (image if mode == "RGB" else image.convert(mode)).save(tmp_path / name, "JPEG", **options)
    return tmp_path / name


@pytest.mark.parametrize("mode, options", [
    ("RGB", {}), ("RGB", {"progressive": True}), ("RGB", {"subsampling": 0, "progressive": True}),
    ("RGB", {"subsampling": 2, "restart_marker_rows": 1}), ("L", {}), ("CMYK", {}),
])
def test_jpeg_images_read_as_pillow_reads_them(tmp_path, mode, options):
    path = jpeg(tmp_path, "j.jpg", mode, **options)
    for channels in (3, 4):
        assert (decoded(path, channels) == pillow(path, channels)).all()
    # Grey is libjpeg's own luma, as Pillow gives it when it asks libjpeg for grey.
    if mode != "CMYK":
        draft = Image.open(path)
        draft.draft("L", draft.size)
        assert (decoded(path, 1) == np.asarray(draft)).all()
        assert (decoded(path, 2)[..., 0] == np.asarray(draft)).all() and (decoded(path, 2)[..., 1] == 255).all()



def test_cmyk_jpeg_inks_are_inverted_only_with_an_adobe_marker(tmp_path):
    """Adobe's CMYK files, Pillow's among them, store their inks inverted (0 is full ink); a file without
    the marker is read with its inks as stored (0 is no ink), where Pillow inverts them all the same."""
    adobe = jpeg(tmp_path, "adobe.jpg", "CMYK", quality=95)
    pieces = jpeg_pieces(adobe.read_bytes())
    assert [code for _, code, _ in pieces].count(0xEE) == 1
    plain = tmp_path / "plain.jpg"
    plain.write_bytes(jpeg_of([piece for piece in pieces if piece[1] != 0xEE]))
    # Pillow inverts the stored bytes of both files alike: they are 255 minus its inks.
    stored = 255 - np.asarray(Image.open(plain)).astype(np.uint32)
    assert (np.asarray(Image.open(adobe)) == np.asarray(Image.open(plain))).all()
    assert (decoded(adobe, 3) == pillow(adobe, 3)).all()
    # Each of red, green and blue is the light its ink and the black leave, rounded.
    leaves = 255 - stored
    expected = (2 * leaves[..., :3] * leaves[..., 3:] + 255) // 510
    assert (decoded(plain, 3) == expected).all()
    assert (decoded(plain, 3) != decoded(adobe, 3)).any()

def test_the_format_comes_from_the_first_bytes_not_the_name(tmp_path):
    picture(tmp_path / "real.png", "RGB", [[[1, 2, 3], [4, 5, 6]]])
    os.rename(tmp_path / "real.png", tmp_path / "named.jpg")
    jpeg(tmp_path, "real.jpg")
    os.rename(tmp_path / "real.jpg", tmp_path / "named.bmp")
    assert decoded(tmp_path / "named.jpg")[0, 1].tolist() == [4, 5, 6, 255]
    assert (decoded(tmp_path / "named.bmp") == pillow(tmp_path / "named.bmp")).all()


def gif(path):
    Image.new("P", (2, 2)).save(path, "GIF")


def ppm(path):
    Image.new("RGB", (2, 2)).save(path, "PPM")


@pytest.mark.parametrize("make, kind", [
    (gif, "a GIF image"), (ppm, "a PNM image"),
    (lambda path: path.write_bytes(b"8BPS\x00\x01" + bytes(40)), "a PSD image"),
    (lambda path: path.write_bytes(b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 2\n" + bytes(16)),
     "an HDR image"),
    (lambda path: path.write_bytes(b"\x53\x80\xf6\x34" + bytes(84) + b"PICT" + bytes(16)), "a PIC image"),
])
def test_other_formats_are_refused_by_name(tmp_path, make, kind):
    make(tmp_path / "other.png")
    for read in (read_image, image_size):
        with pytest.raises(ValueError, match="other.png is %s; the image files read are PNG, JPEG, BMP and TGA"
                                             % kind):
            read(str(tmp_path / "other.png"))


def test_what_is_no_image_is_refused(tmp_path):
    with pytest.raises(FileNotFoundError) as missing:
        read_image(str(tmp_path / "missing.png"))
    assert "missing.png" in str(missing.value)
    for content in (b"", b"not an image at all"):
        (tmp_path / "text.png").write_bytes(content)
        with pytest.raises(ValueError, match="text.png: not an image file of a format read here"):
            read_image(str(tmp_path / "text.png"))
    picture(tmp_path / "ok.png", "L", [[1]])
    for channels in (0, 5):
        with pytest.raises(ValueError, match="channels must be 1 to 4"):
            read_image(str(tmp_path / "ok.png"), channels)
    with pytest.raises(ValueError, match="max_side"):
        read_image(str(tmp_path / "ok.png"), 4, 0)
    with pytest.raises(TypeError):
        read_image(None)


def cut_at(data, fraction):
    return data[:int(len(data) * fraction)]


def with_broken_crc(data, kind, which=-1):
    """`data` with the CRC of its `which`-th chunk of `kind` flipped."""
    offsets, at = [], 8
    while at < len(data):
        length = struct.unpack(">I", data[at:at + 4])[0]
        if data[at + 4:at + 8] == kind:
            offsets.append(at + 8 + length)
        at += 12 + length
    crc_at = offsets[which]
    return data[:crc_at] + bytes(b ^ 0xff for b in data[crc_at:crc_at + 4]) + data[crc_at + 4:]


def split_idat(data, pieces):
    """The PNG file `data` (of one IDAT chunk) with its compressed stream spread over `pieces` chunks."""
    start = data.index(b"IDAT") - 4
    length = struct.unpack(">I", data[start:start + 4])[0]
    stream, step = data[start + 8:start + 8 + length], -(-length // pieces)
    chunks = b"".join(chunk(b"IDAT", stream[i:i + step]) for i in range(0, length, step))
    return data[:start] + chunks + data[start + 12 + length:]


def ui_png():
    with open(os.path.join(ROOT, "velk", "resources", "textures", "ui", "ui.png"), "rb") as f:
        return f.read()


def star_jpeg(tmp_path):
    return jpeg(tmp_path, "stars.jpg").read_bytes()


@pytest.mark.parametrize("name, make, reason", [
    ("cut header", lambda t: cut_at(ui_png(), 0.002), "the file ends before the image does"),
    ("cut pixels", lambda t: cut_at(ui_png(), 0.6), "the file ends before the image does"),
    ("cut before the last CRC", lambda t: split_idat(ui_png(), 4)[:-16], "the file ends before the image does"),
    ("broken CRC of the last IDAT", lambda t: with_broken_crc(split_idat(ui_png(), 4), b"IDAT"), "CRC error"),
    ("broken CRC of the first IDAT", lambda t: with_broken_crc(split_idat(ui_png(), 4), b"IDAT", 0),
     "CRC error"),
    ("rows missing", lambda t: png_file(64, 64, zlib.compress(bytes(65 * 4 * 8))), "Not enough image data"),
    ("no IDAT", lambda t: png_file(4, 4, b"")[:-24] + chunk(b"IEND", b""), ""),
    ("zero width", lambda t: png_file(0, 4, zlib.compress(bytes(4))), "Invalid IHDR data"),
    ("corrupt stream", lambda t: png_file(4, 4, b"\x78\x9c\xff\xff\xff" + bytes(40)), ""),
    ("jpeg cut", lambda t: cut_at(star_jpeg(t), 0.7), "Premature end of JPEG file"),
    ("jpeg corrupt scan", lambda t: star_jpeg(t)[:-300] + b"\xff\xd0" * 8 + star_jpeg(t)[-284:],
     "Corrupt JPEG data"),
    ("jpeg arithmetic-coded", lambda t: star_jpeg(t).replace(b"\xff\xc0", b"\xff\xc9", 1),
     "arithmetic-coded JPEG files are not read"),
    ("jpeg tables only", lambda t: star_jpeg(t)[:star_jpeg(t).index(b"\xff\xc0")] + b"\xff\xd9",
     "JPEG datastream contains no image"),
])
def test_damaged_files_are_refused_naming_the_file(tmp_path, name, make, reason):
    data = make(tmp_path)
    (tmp_path / "damaged").write_bytes(data)
    kind = "JPEG" if data.startswith(b"\xff\xd8") else "PNG"
    with pytest.raises(ValueError, match="damaged: cannot decode the %s image: .*%s" % (kind, reason)):
        read_image(str(tmp_path / "damaged"))


def small_window_png(height=96):
    """An RGB PNG of 96 rows that repeat every 3 rows, 385 bytes apart, while its zlib header states a
    window of 256 bytes, as some encoders write it: zlib's inflate reads such a stream with its largest
    window. Its header may claim more rows than the stream holds."""
    rows = np.random.default_rng(7).integers(0, 256, (3, 128 * 3), dtype=np.uint8)
    stream = bytearray(zlib.compress(b"".join(b"\x00" + rows[y % 3].tobytes() for y in range(96)), 9))
    stream[0] = 0x08  # deflate with a 256-byte window
    stream[1] = (stream[1] & 0xe0) + (31 - ((stream[0] << 8) + (stream[1] & 0xe0)) % 31) % 31
    return png_file(128, height, bytes(stream), colour=2)


def test_a_png_stream_that_refers_further_back_than_its_stated_window_reads_whole(tmp_path):
    path = tmp_path / "small_window.png"
    data = small_window_png()
    path.write_bytes(data)
    assert data[data.index(b"IDAT") + 4] == 0x08  # as written, a 256-byte window
    for channels in (3, 4):
        assert np.array_equal(decoded(path, channels), pillow(path, channels))
    # Its stream is checked as any other.
    for name, damaged, reason in [("broken CRC", with_broken_crc(data, b"IDAT"), "CRC error"),
                                  ("cut", cut_at(data, 0.5), "the file ends before the image does"),
                                  ("rows missing", small_window_png(97), "Not enough image data")]:
        (tmp_path / name).write_bytes(damaged)
        with pytest.raises(ValueError, match="%s: cannot decode the PNG image: .*%s" % (name, reason)):
            read_image(str(tmp_path / name))


def jpeg_segments(data):
    """The marker segments of a JPEG file after its SOI, each scan with its entropy-coded data."""
    segments, at = [], 2
    while at < len(data):
        if data[at + 1] == 0xd9:
            return segments + [data[at:at + 2]]
        end = at + 2 + struct.unpack(">H", data[at + 2:at + 4])[0]
        if data[at + 1] == 0xda:  # up to the next marker that is neither a stuffed 0xff nor a restart
            while not (data[end] == 0xff and data[end + 1] != 0 and not 0xd0 <= data[end + 1] <= 0xd7):
                end += 1
        segments.append(data[at:end])
        at = end
    return segments


def is_scan(segment):
    return segment[1] == 0xda


def scan_indices(segments):
    """The index of each scan among a file's segments."""
    return [i for i, segment in enumerate(segments) if is_scan(segment)]


MANY_SCANS = os.path.join(ROOT, "tests", "images", "many_scans.jpg")


def many_scans_segments():
    """The segments of many_scans.jpg (see below), and the index of each scan among them."""
    with open(MANY_SCANS, "rb") as f:
        segments = jpeg_segments(f.read())
    return segments, scan_indices(segments)


def test_a_progressive_jpeg_may_take_at_most_500_scans(tmp_path):
    """many_scans.jpg is a 16 x 16 grey picture in 631 scans, all of them valid: each AC coefficient in
    ten scans of successive approximation. (Made with cjpeg -scans from seven scripts of up to 100
    scans, the scans after the first of each spliced into one file.) Its first 500 scans decode; the
    whole file, a decode that could be made to go over the image again and again, is refused."""
    with pytest.raises(ValueError, match="many_scans.jpg: cannot decode the JPEG image: more than 500 scans, the "
                                         "most read for an image of 16 x 16 pixels"):
        read_image(MANY_SCANS)
    segments, scans = many_scans_segments()
    (tmp_path / "fewer.jpg").write_bytes(b"\xff\xd8" + b"".join(segments[:scans[500]]) + b"\xff\xd9")
    assert (decoded(tmp_path / "fewer.jpg", 1) == np.asarray(Image.open(tmp_path / "fewer.jpg"))).all()


# Segments of stated length 0 or 1 that libjpeg takes as empty, reading on just after their lengths:
# COM, APP1, APP0, APP14 and DNL.
EMPTY_SEGMENTS = b"".join(bytes([0xff, code, 0, length])
                          for code, length in [(0xfe, 0), (0xe1, 1), (0xe0, 0), (0xee, 1), (0xdc, 0)])


def empty_segments_before_scans(segment):
    """Segments that libjpeg takes as empty before each scan."""
    return (EMPTY_SEGMENTS if is_scan(segment) else b"") + segment


def test_large_progressive_jpeg_images_may_take_fewer_scans(tmp_path):
    """Every scan goes over the whole image: over a large one, a few hundred nearly empty scans in a file
    of a few hundred kilobytes would keep a decode busy for a minute. Such a file is refused before a
    scan is decoded: with its first scan cut short, which a decode would find corrupt, it is refused
    for its scans all the same, and so it is with segments that libjpeg takes as empty between its
    scans."""
    whole = jpeg_end_of_band_scans(8192)
    segments = jpeg_segments(whole)
    first = scan_indices(segments)[0]
    segments[first] = segments[first][:len(segments[first]) // 2]
    for name, data in [("passes.jpg", whole), ("cut.jpg", b"\xff\xd8" + b"".join(segments)),
                       ("cut, empty segments.jpg",
                        b"\xff\xd8" + b"".join(map(empty_segments_before_scans, segments)))]:
        (tmp_path / name).write_bytes(data)
        with pytest.raises(ValueError, match="%s: cannot decode the JPEG image: more than 80 scans, the most "
                                             "read for an image of 8192 x 8192 pixels" % name):
            read_image(str(tmp_path / name), 1)


# Ways of writing the markers of a file that leave its scans as they are.
def scan_markers_in_comments(segment):
    """A comment holding the bytes of scan markers before each scan."""
    return (b"\xff\xfe\x00\x06\xff\xda\xff\xda" if is_scan(segment) else b"") + segment


def fill_bytes(segment):
    """Fill bytes (0xff) before every marker."""
    return b"\xff\xff" + segment


@pytest.mark.parametrize("rewrite", [scan_markers_in_comments, fill_bytes, empty_segments_before_scans],
                         ids=lambda rewrite: rewrite.__name__)
def test_scans_are_counted_as_the_decoder_reads_its_markers(tmp_path, rewrite):
    """500 scans, the most a file may hold, in markers written otherwise: the file loads as Pillow reads
    it, and one more scan is refused."""
    segments, scans = many_scans_segments()
    for count, path in [(500, tmp_path / "most.jpg"), (501, tmp_path / "more.jpg")]:
        path.write_bytes(b"\xff\xd8" + b"".join(map(rewrite, segments[:scans[count]])) + b"\xff\xd9")
    assert (decoded(tmp_path / "most.jpg", 1) == np.asarray(Image.open(tmp_path / "most.jpg"))).all()
    with pytest.raises(ValueError, match="more.jpg: cannot decode the JPEG image: more than 500 scans"):
        read_image(str(tmp_path / "more.jpg"), 1)


def test_what_follows_a_whole_png_image_is_not_read_as_image(tmp_path):
    """Compressed data after the last row, further IDAT chunks and bytes after IEND change nothing."""
    row = b"\x00" + bytes([200, 100, 50, 255])
    compressor = zlib.compressobj()
    stream = compressor.compress(row + bytes(64 << 20)) + compressor.flush()
    trailing = png_file(1, 1, stream) + b"garbage after the end"
    (tmp_path / "trailing.png").write_bytes(trailing)
    assert decoded(tmp_path / "trailing.png").tolist() == [[[200, 100, 50, 255]]]
    more = split_idat(png_file(1, 1, zlib.compress(row)), 1)
    more = more.replace(b"IEND", b"IDAT")[:-12] + chunk(b"IDAT", b"not even deflate") + chunk(b"IEND", b"")
    (tmp_path / "more.png").write_bytes(more)
    assert decoded(tmp_path / "more.png").tolist() == [[[200, 100, 50, 255]]]


def test_sizes_are_refused_from_the_header(tmp_path):
    """The size is checked before anything else, and before a pixel is decoded: these headers have no
    pixels at all behind them."""
    header = struct.pack(">IIBBBBB", MAX_IMAGE_SIDE + 1, 3, 8, 6, 0, 0, 0)
    (tmp_path / "wide.png").write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header))
    for read in (read_image, image_size):
        with pytest.raises(ValueError, match="wide.png is %d x 3 pixels; an image read here holds at most %d"
                                             % (MAX_IMAGE_SIDE + 1, MAX_IMAGE_SIDE)):
            read(str(tmp_path / "wide.png"))
    picture(tmp_path / "small.png", "L", [[1, 2, 3]] * 2)
    with pytest.raises(ValueError, match="small.png is 3 x 2 pixels; an image read here holds at most 2"):
        read_image(str(tmp_path / "small.png"), 4, 2)
    assert image_size(str(tmp_path / "small.png")) == (3, 2)


def packaged_images():
    """The PNG and JPEG files that the installed Debian packages ship, as their package lists name them."""
    found = set()
    for listing in glob.glob("/var/lib/dpkg/info/*.list"):
        with open(listing, errors="replace") as names:
            for name in names:
                name = name.rstrip("\n")
                if name.lower().endswith((".png", ".jpg", ".jpeg")) and os.path.isfile(name):
                    found.add(os.path.realpath(name))
    return sorted(found)


def pillow_reference(path):
    """Pillow's RGBA pixels of `path`, with 16-bit grey reduced to its high byte as read_image does (Pillow's
    own conversion of 16-bit grey clips instead)."""
    image = Image.open(path)
    if image.mode not in ("I", "I;16", "I;16B"):
        return np.asarray(image.convert("RGBA"))
    samples = np.asarray(image)
    grey = (samples.astype(np.uint32) >> 8).astype(np.uint8)
    alpha = np.full_like(grey, 255)
    if "transparency" in image.info:
        alpha[samples == image.info["transparency"]] = 0
    return np.stack([grey, grey, grey, alpha], -1)


def test_every_packaged_and_bundled_png_and_jpeg_file_reads_as_pillow_reads_it():
    """The bundled files, and as many real files as the machine has: thousands of icons on a desktop
    machine, a few documentation pictures where the documentation is installed."""
    bundled = glob.glob(os.path.join(ROOT, "velk", "resources", "**", "*.png"), recursive=True) + \
        glob.glob(os.path.join(ROOT, "velk", "resources", "**", "*.jpg"), recursive=True)
    assert len(bundled) == 3
    differing = []
    for path in bundled + packaged_images():
        try:
            Image.open(path)
        except (OSError, SyntaxError):
            continue  # empty or no image at all, for Pillow too
        if not np.array_equal(decoded(path), pillow_reference(path)):
            differing.append(path)
    assert not differing


def test_write_png_round_trips_bottom_first_rows(tmp_path):
    for channels in (1, 2, 3, 4):
        bottom_first = varied(2, 3, channels)
        write_png(str(tmp_path / "out.png"), 3, 2, channels, bottom_first.tobytes())
        saved = np.asarray(Image.open(tmp_path / "out.png")).reshape(2, 3, channels)
        assert (saved == bottom_first[::-1]).all()
        assert read_image(str(tmp_path / "out.png"), channels).tobytes() == bottom_first.tobytes()


def test_write_png_checks_the_pixel_count(tmp_path):
    with pytest.raises(ValueError, match="24 bytes"):
        write_png(str(tmp_path / "out.png"), 3, 2, 4, bytes(23))
    with pytest.raises(ValueError):
        write_png(str(tmp_path / "out.png"), 0, 2, 4, b"")
    with pytest.raises(TypeError):
        write_png(None, 1, 1, 1, b"\x00")
    assert not (tmp_path / "out.png").exists()
    with pytest.raises(FileNotFoundError):
        write_png(str(tmp_path / "no" / "out.png"), 1, 1, 1, b"\x00")


def test_pixels_of_32_mib_and_more_read_whole_and_a_damaged_file_is_refused(tmp_path):
    # 4096 x 2048 RGBA is the smallest image whose pixels get a mapping of their own.
    top_first = np.zeros((2048, 4096, 3), np.uint8)
    top_first[0, :3] = [[255, 0, 0], [0, 255, 0], [0, 0, 255]]
    top_first[-1, -1] = [7, 8, 9]
    Image.fromarray(top_first, "RGB").save(tmp_path / "big.png")
    pixels = np.frombuffer(read_image(str(tmp_path / "big.png")).tobytes(), np.uint8).reshape(2048, 4096, 4)
    assert (pixels[..., :3] == top_first[::-1]).all() and (pixels[..., 3] == 255).all()
    data = (tmp_path / "big.png").read_bytes()
    (tmp_path / "cut.png").write_bytes(data[:len(data) // 2])
    for _ in range(2):
        with pytest.raises(ValueError, match="cut.png"):
            read_image(str(tmp_path / "cut.png"))
