"""The star map tool: catalogue lines read, stars placed where the sphere's texture coordinates put them,
spots wrapped across right ascension 0 and coloured by their colour index."""
import numpy as np
import pytest

from tests.tools.tool_module import load_tool

pytestmark = pytest.mark.no_gl


@pytest.fixture(scope="module")
def tool():
    return load_tool("make_starmap")


def test_catalogue_lines_are_read_with_and_without_a_colour_index(tool, tmp_path):
    catalogue = tmp_path / "BSC"
    catalogue.write_text('# comment\n\n-16.7161  6.7525 -1.46 "  9Alp CMa" 2491  48915 151881\n'
                         ' 45.0000 12.0000  3.00  0.65 "  test star"\n')
    assert tool.parse_catalogue(str(catalogue)) == [(-16.7161, 6.7525, -1.46, None, "9Alp CMa"),
                                                    (45.0, 12.0, 3.0, 0.65, "test star")]


@pytest.mark.parametrize("ra, dec, column, row", [
    (0.0, 0.0, -0.5, 63.5),          # right ascension 0 on the left edge, the equator in the middle
    (12.0, 45.0, 127.5, 95.5),       # north lies towards the bottom of the file
    (6.0, -90.0, 63.5, -0.5),        # the south celestial pole is the top row
    (24.0, 0.0, -0.5, 63.5),         # 24 hours is 0 hours
])
def test_a_star_goes_to_the_texel_of_its_coordinates(tool, ra, dec, column, row):
    assert tool.texel_of(ra, dec, 256, 128) == pytest.approx((column, row))


def test_spots_wrap_across_right_ascension_0_and_take_their_colour(tool):
    image = tool.draw([(0.0, 0.0, -1.0, None, "white"), (10.0, 6.0, -1.0, 1.8, "red")], 256, 128)
    row = int(round(tool.texel_of(0.0, 0.0, 256, 128)[1]))
    # The white star straddles the seam: as bright on the last column as on the first.
    assert image[row, 0, 0] > 0.5 and image[row, -1, 0] == pytest.approx(image[row, 0, 0])
    np.testing.assert_array_equal(image[row, 0, 0], image[row, 0])
    column, row = (int(round(value)) for value in tool.texel_of(6.0, 10.0, 256, 128))
    red, green, blue = image[row, column]
    assert red > green > blue > 0.0
    # Elsewhere the sky stays black.
    assert image[:, 100:120].max() == 0.0
