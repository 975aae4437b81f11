"""Glyphs: construction and conversions, kerning tables and texture coordinates."""
import pickle

import numpy as np
import pytest

from velk.scene.sprites.typeface_sheet import Glyph

pytestmark = pytest.mark.no_gl


def test_a_new_glyph_is_all_zero(typeface_fields):
    glyph = Glyph()
    assert (glyph.id, glyph.width, glyph.height) == (0, 0, 0)
    assert (glyph.u, glyph.v, glyph.u2, glyph.v2) == (0.0, 0.0, 0.0, 0.0)
    assert all(glyph.get_kerning(code) == 0 for code in range(65536))
    assert typeface_fields.glyph_fields(glyph) == dict(x=0, y=0, xoffset=0, yoffset=0, xadvance=0, page=0,
                                                       chnl=0)


def test_constructor_arguments_by_position_and_keyword(typeface_fields):
    glyph = Glyph(65, 1, 2, 3, 4, 5, 6, 7, 8, 9)
    assert (glyph.id, glyph.width, glyph.height) == (65, 3, 4)
    assert typeface_fields.glyph_fields(glyph) == dict(x=1, y=2, xoffset=5, yoffset=6, xadvance=7, page=8,
                                                       chnl=9)
    glyph = Glyph(width=7.9, xoffset="-3", page="2")
    assert glyph.width == 7
    held = typeface_fields.glyph_fields(glyph)
    assert held["xoffset"] == -3 and held["page"] == 2


@pytest.mark.parametrize("arguments, error", [
    (dict(id="65"), TypeError),              # the first five take no strings
    (dict(width=None), TypeError),
    (dict(x=2 ** 31), OverflowError),
    (dict(xadvance="wide"), ValueError),     # the last five go through int()
    (dict(chnl=2 ** 31), OverflowError),
    (dict(depth=1), TypeError),
])
def test_constructor_refuses_what_does_not_convert(arguments, error):
    with pytest.raises(error):
        Glyph(**arguments)


@pytest.mark.parametrize("value, stored", [(-3, -3), (127, 127), (200, -56), (256, 0), (-129, 127)])
def test_kerning_keeps_the_low_eight_bits(value, stored):
    glyph, other = Glyph(id=65), Glyph(id=66)
    assert glyph.set_kerning(66, value) == 0
    assert glyph.get_kerning(66) == stored
    assert glyph.get_kerning(67) == 0 and other.get_kerning(66) == 0


def test_kerning_outside_the_table_is_ignored():
    glyph = Glyph()
    assert glyph.set_kerning(ch=65536, value=5) == 0 and glyph.set_kerning(-1, 5) == 0
    assert glyph.get_kerning(65536) == 0 and glyph.get_kerning(-1) == 0
    glyph.set_kerning(65535, -7)
    assert glyph.get_kerning(65535) == -7


@pytest.mark.parametrize("flip, expected", [(False, (0.0390625, 0.28125, 0.0703125, 0.15625)),
                                            (True, (0.0390625, 0.15625, 0.0703125, 0.28125))])
def test_texture_coordinates_count_rows_from_the_first(flip, expected):
    glyph = Glyph(x=10, y=20, width=8, height=16)
    glyph.compute_texture_coordinates(flip, 256, 128)
    assert (glyph.u, glyph.v, glyph.u2, glyph.v2) == expected


def test_texture_coordinates_are_rounded_from_double_quotients():
    glyph = Glyph(x=1, y=1, width=1, height=1)
    glyph.compute_texture_coordinates(flip=False, texture_width=3, texture_height=7)
    assert glyph.u == float(np.float32(1 / 3)) and glyph.u2 == float(np.float32(2 / 3))
    assert glyph.v == float(np.float32(2 / 7)) and glyph.v2 == float(np.float32(1 / 7))


def test_a_zero_size_fails_after_what_it_could_compute():
    glyph = Glyph(x=10, y=20, width=8, height=16)
    with pytest.raises(ZeroDivisionError):
        glyph.compute_texture_coordinates(False, 0, 128)
    assert (glyph.u, glyph.v, glyph.u2, glyph.v2) == (0.0, 0.0, 0.0, 0.0)
    with pytest.raises(ZeroDivisionError):
        glyph.compute_texture_coordinates(False, 256, 0)
    assert (glyph.u, glyph.u2, glyph.v, glyph.v2) == (0.0390625, 0.0703125, 0.0, 0.0)
    with pytest.raises(TypeError):
        glyph.compute_texture_coordinates(False, "wide", 1)


def test_glyphs_cannot_be_pickled():
    with pytest.raises(TypeError):
        pickle.dumps(Glyph())
