import numpy as np
import pytest
from PIL import Image

from velk.image_file import read_image, write_png

pytestmark = pytest.mark.no_gl


def picture(path, mode, pixels):
    """Save a small picture given top row first, as image files store it."""
    array = np.array(pixels, dtype=np.uint8)
    Image.fromarray(array, mode).save(path)
    return array


@pytest.mark.parametrize("suffix", [".png", ".bmp", ".tga"])
def test_read_image_gives_rgba_rows_bottom_first(tmp_path, suffix):
    top_first = picture(tmp_path / ("p" + suffix), "RGB",
                        [[[255, 0, 0], [0, 255, 0], [0, 0, 255]],
                         [[10, 20, 30], [40, 50, 60], [70, 80, 90]]])
    image = read_image(str(tmp_path / ("p" + suffix)))
    assert (image.width, image.height, image.channels) == (3, 2, 4)
    pixels = np.frombuffer(image.tobytes(), np.uint8).reshape(2, 3, 4)
    assert (pixels[..., :3] == top_first[::-1]).all()
    assert (pixels[..., 3] == 255).all()


def test_read_image_converts_to_the_channels_asked_for(tmp_path):
    picture(tmp_path / "grey.png", "L", [[0, 100], [200, 255]])
    image = read_image(str(tmp_path / "grey.png"), 1)
    assert image.channels == 1
    assert image.tobytes() == bytes([200, 255, 0, 100])


def test_read_image_refuses_what_is_no_image(tmp_path):
    with pytest.raises(FileNotFoundError) as missing:
        read_image(str(tmp_path / "missing.png"))
    assert "missing.png" in str(missing.value)
    (tmp_path / "text.png").write_bytes(b"not an image at all")
    with pytest.raises(ValueError, match="text.png"):
        read_image(str(tmp_path / "text.png"))
    with pytest.raises(ValueError):
        read_image(str(tmp_path / "text.png"), 5)


def test_write_png_round_trips_bottom_first_rows(tmp_path):
    bottom_first = np.arange(2 * 3 * 4, dtype=np.uint8).reshape(2, 3, 4)
    write_png(str(tmp_path / "out.png"), 3, 2, 4, bottom_first.tobytes())
    saved = np.array(Image.open(tmp_path / "out.png"))
    assert (saved == bottom_first[::-1]).all()
    assert read_image(str(tmp_path / "out.png")).tobytes() == bottom_first.tobytes()


def test_write_png_checks_the_pixel_count(tmp_path):
    with pytest.raises(ValueError, match="24 bytes"):
        write_png(str(tmp_path / "out.png"), 3, 2, 4, bytes(23))
    with pytest.raises(ValueError):
        write_png(str(tmp_path / "out.png"), 0, 2, 4, b"")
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
