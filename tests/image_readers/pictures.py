"""What the readers' tests compare with: a small picture of varied pixels, and what Pillow decodes."""
import numpy as np
from PIL import Image

from velk.image_file import read_image

# An odd width, so that BMP rows carry padding.
WIDTH, HEIGHT = 13, 7

# read_image's channel counts, each with the Pillow mode it must equal.
CHANNEL_MODES = {4: "RGBA", 3: "RGB", 2: "LA", 1: "L"}


def varied_rgba():
    """13 x 7 RGBA pixels, top row first: every sample varied, with runs of equal pixels (within a row,
    a whole row) for run-length encoders to write as runs."""
    pixels = np.random.default_rng(7).integers(0, 256, (HEIGHT, WIDTH, 4), dtype=np.uint8)
    pixels[1, 3:11] = pixels[1, 3]
    pixels[3] = pixels[3, 0]
    return pixels


def picture(mode):
    """The varied picture in a Pillow mode ("P": quantised to a palette of 23 colours)."""
    rgba = Image.fromarray(varied_rgba(), "RGBA")
    return rgba.convert("RGB").quantize(23) if mode == "P" else rgba.convert(mode)


def read_top_first(path, channels):
    """read_image's pixels of `path`, turned top row first as Pillow's arrays are."""
    image = read_image(str(path), channels)
    assert image.channels == channels
    return np.frombuffer(image.tobytes(), np.uint8).reshape(image.height, image.width, channels)[::-1]


def assert_reads_as_pillow(path):
    """read_image gives what Pillow decodes from `path`, in each channel count."""
    with Image.open(path) as reference:
        for channels, mode in CHANNEL_MODES.items():
            expected = np.array(reference.convert(mode)).reshape(reference.height, reference.width, channels)
            np.testing.assert_array_equal(read_top_first(path, channels), expected, err_msg=mode)


def assert_reads_as(path, rgba):
    """read_image gives `rgba` (top row first) from `path`, in each channel count: RGB and grey as
    Pillow converts RGBA pixels."""
    reference = Image.fromarray(np.asarray(rgba, np.uint8), "RGBA")
    for channels, mode in CHANNEL_MODES.items():
        expected = np.array(reference.convert(mode)).reshape(reference.height, reference.width, channels)
        np.testing.assert_array_equal(read_top_first(path, channels), expected, err_msg=mode)
