"""Files a host or a data file names are read only when they are regular files of a bounded size: a fifo,
a device, a directory or a huge file is refused at once, before a byte is read, naming the file."""
import contextlib
import json
import os
import signal
import struct
import threading
import time
import zlib

import numpy as np
import pytest
from OpenGL import GL
from PIL import Image

from velk.data_file import MAX_TEXT_FILE_BYTES, read_regular_file
from velk.image_file import MAX_IMAGE_FILE_BYTES, image_size, read_image
from velk.opengl.buffers.texture import Texture2D, TextureArray2D
from velk.opengl.glsl.shader_diagnostic import GlslException
from velk.opengl.glsl.shader_source import load_shader_source
from velk.resource import add_search_path
from velk.scene.sprites.sprite_atlas import SpriteAtlas
from velk.scene.sprites.typeface_sheet import TypefaceSheet
from tests.gl_queries import integer
from tests.scene.sprites.typefaces import HEADER


@contextlib.contextmanager
def no_hang(seconds=10):
    """A read that blocks (a fifo waiting for its writer) or never ends fails the test instead of the run."""
    def expire(signum, frame):
        raise TimeoutError("still reading after %d s" % seconds)
    previous = signal.signal(signal.SIGALRM, expire)
    signal.alarm(seconds)
    try:
        yield
    finally:
        signal.alarm(0)
        signal.signal(signal.SIGALRM, previous)


def sparse(path, size):
    with open(path, "wb") as stream:
        stream.truncate(size)
    return str(path)


# What a name may lead to: (make it in a folder, the error class, the start of what is wrong with it).
HOSTILE = {
    "fifo": (lambda d, bound: os.mkfifo(d / "p.png") or str(d / "p.png"), ValueError, "is a fifo, not a regular file"),
    "device": (lambda d, bound: "/dev/zero", ValueError, "is a character device, not a regular file"),
    "directory": (lambda d, bound: os.mkdir(d / "p.png") or str(d / "p.png"), IsADirectoryError, "Is a directory"),
    "too large": (lambda d, bound: sparse(d / "p.png", bound + 1), ValueError, "holds %d bytes, more than the %d"),
}


def page_of_typeface(folder, page):
    descriptor = folder / "face.fnt"
    descriptor.write_text("\n".join(HEADER[:2] + ['page id=0 file="%s"' % page]) + "\n")
    TypefaceSheet().load_file(str(descriptor))


def image_of_atlas(folder, image):
    description = folder / "ui.json"
    description.write_text(json.dumps({"image": os.path.basename(image), "sprites": {}}))
    SpriteAtlas(str(description))


def include_of_shader(folder, included):
    (folder / "shaders").mkdir()
    (folder / "shaders" / "main.glsl").write_text('#version 330\n#include "%s"\n' % included)
    add_search_path(str(folder))
    load_shader_source("main.glsl")


# Each reader: (read the name, the bound it reads up to, whether a name outside the folder can reach it).
READERS = {
    "texture": (lambda d, path: Texture2D.from_file(path), MAX_IMAGE_FILE_BYTES, True),
    "texture layer": (lambda d, path: TextureArray2D(2, 2, 1).load_layer_from_file(0, path),
                      MAX_IMAGE_FILE_BYTES, True),
    "typeface page": (page_of_typeface, MAX_IMAGE_FILE_BYTES, True),
    "atlas image": (image_of_atlas, MAX_IMAGE_FILE_BYTES, False),
    "typeface descriptor": (lambda d, path: TypefaceSheet().load_file(path), MAX_TEXT_FILE_BYTES, True),
    "atlas description": (lambda d, path: SpriteAtlas(path), MAX_TEXT_FILE_BYTES, True),
    "shader include": (include_of_shader, MAX_TEXT_FILE_BYTES, True),
}


@pytest.mark.parametrize("reader", READERS)
@pytest.mark.parametrize("hostile", HOSTILE)
def test_what_is_no_regular_file_or_too_large_is_refused_at_once(tmp_path, reader, hostile):
    make, error, problem = HOSTILE[hostile]
    read, bound, reaches_anywhere = READERS[reader]
    name = make(tmp_path, bound)
    if not name.startswith(str(tmp_path)) and not reaches_anywhere:
        pytest.skip("this reader takes only names inside its folder")
    # A shader names the include's line, with what is wrong with the file.
    with no_hang(), pytest.raises(GlslException if reader == "shader include" else error) as raised:
        read(tmp_path, name)
    message = str(raised.value)
    # Named once; a shader's message also quotes the include line.
    assert message.count(name) == (3 if reader == "shader include" else 1), message
    if hostile == "too large":
        problem = problem % (bound + 1, bound)
    assert problem in message
    where = {"typeface page": str(tmp_path / "face.fnt") + ", line 3: ", "shader include": 'main.glsl", line 2'}
    assert where.get(reader, "") in message


def test_a_symbolic_link_to_a_regular_file_reads_as_the_file(tmp_path):
    pixels = np.arange(4 * 3 * 4, dtype=np.uint8).reshape(3, 4, 4)
    Image.fromarray(pixels, "RGBA").save(tmp_path / "real.png")
    os.symlink(tmp_path / "real.png", tmp_path / "link.png")
    assert read_image(str(tmp_path / "link.png")).tobytes() == read_image(str(tmp_path / "real.png")).tobytes()
    assert read_regular_file(str(tmp_path / "link.png")) == (tmp_path / "real.png").read_bytes()
    os.symlink(tmp_path / "p.fifo", tmp_path / "fifo-link.png")
    os.mkfifo(tmp_path / "p.fifo")
    with no_hang(), pytest.raises(ValueError, match="fifo-link.png is a fifo"):
        read_image(str(tmp_path / "fifo-link.png"))


def test_a_text_file_is_read_up_to_its_bound(tmp_path):
    (tmp_path / "t.txt").write_bytes(b"x" * 1000)
    assert read_regular_file(str(tmp_path / "t.txt"), 1000) == b"x" * 1000
    with pytest.raises(ValueError, match="t.txt holds 1000 bytes, more than the 999 read"):
        read_regular_file(str(tmp_path / "t.txt"), 999)
    assert read_regular_file(str(tmp_path / "t.txt")) == b"x" * 1000
    with pytest.raises(FileNotFoundError):
        read_regular_file(str(tmp_path / "none.txt"))
    with pytest.raises(TypeError):
        read_regular_file(None)


def png_header(width, height):
    """The signature and header chunk of a PNG file of `width` x `height` RGBA pixels, and no pixels."""
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    chunk = b"IHDR" + header
    return b"\x89PNG\r\n\x1a\n" + struct.pack(">I", len(header)) + chunk + struct.pack(">I", zlib.crc32(chunk))


def test_an_image_larger_than_a_texture_holds_is_refused_from_its_header(tmp_path):
    largest = integer(GL.GL_MAX_TEXTURE_SIZE)
    path = tmp_path / "huge.png"
    path.write_bytes(png_header(largest + 1, 1))
    with pytest.raises(ValueError, match="huge.png is %d x 1 pixels; a texture here holds at most %d a side"
                                         % (largest + 1, largest)):
        Texture2D.from_file(str(path))
    # The same header at a size textures take goes on to decode, and finds no pixels.
    path.write_bytes(png_header(largest, 1))
    with pytest.raises(ValueError, match="huge.png: cannot decode the PNG image"):
        Texture2D.from_file(str(path))


# The start of an image file whose reader reads on through whatever follows it, as long as the file goes.
GROWING = {
    # An ancillary chunk as long as a chunk may be, which libpng reads through to check its CRC.
    "PNG": png_header(2, 2) + struct.pack(">I", 2 ** 31 - 1) + b"grOw",
    # Zeros after a segment, which libjpeg reads through looking for the next marker.
    "JPEG": b"\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00",
}


def extend_once_open(path, size):
    """Extends the file at `path` to `size` bytes, from a thread, as soon as this process has it open: as
    another process would while velk reads it."""
    def extend():
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            for descriptor in os.listdir("/proc/self/fd"):
                try:
                    if os.readlink("/proc/self/fd/" + descriptor) == path:
                        os.truncate(path, size)
                        return
                except OSError:
                    pass  # closed in between
            time.sleep(0.001)
    thread = threading.Thread(target=extend, daemon=True)
    thread.start()
    return thread


# Each reader of image files once, the formats taking turns.
GROWING_READS = [
    ("read_image", "PNG", lambda d, path: read_image(path)),
    ("image_size", "JPEG", lambda d, path: image_size(path)),
    ("texture", "JPEG", READERS["texture"][0]),
    ("texture layer", "PNG", READERS["texture layer"][0]),
    ("typeface page", "PNG", READERS["typeface page"][0]),
    ("atlas image", "JPEG", READERS["atlas image"][0]),
]


@pytest.mark.parametrize("kind, read", [case[1:] for case in GROWING_READS], ids=[case[0] for case in GROWING_READS])
def test_a_file_that_grows_past_the_bound_while_it_is_read_is_refused_at_the_bound(tmp_path, kind, read):
    """The bound is checked when the file is opened; a file that grows after that is read up to the bound
    (a gigabyte of holes here) and refused there, rather than for as long as it keeps growing."""
    path = sparse(tmp_path / "growing", MAX_IMAGE_FILE_BYTES - 4096)
    with open(path, "r+b") as stream:
        stream.write(GROWING[kind])
    extending = extend_once_open(path, MAX_IMAGE_FILE_BYTES + (1 << 20))
    with no_hang(60), pytest.raises(ValueError) as refused:
        read(tmp_path, path)
    extending.join()
    assert os.path.getsize(path) > MAX_IMAGE_FILE_BYTES
    message = str(refused.value)
    assert path in message
    assert ("cannot decode the %s image: the file grew past the %d bytes read from an image file while it was "
            "read" % (kind, MAX_IMAGE_FILE_BYTES)) in message
