"""Glyphs: construction and conversions, kerning tables and texture coordinates."""
import os
import pickle
import subprocess
import sys

import numpy as np
import pytest

from tests.cython_snippet import ROOT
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


def test_a_glyph_gets_its_own_table_with_its_first_pair(typeface_fields):
    """Glyphs without pairs share one table of zeros; a pair gives a glyph its own, which the others
    never see, and every amount stays one index away for modules that read the table directly."""
    table, at = typeface_fields.kerning_table, typeface_fields.kerning_at
    a, b, c = Glyph(id=65), Glyph(id=66), Glyph.__new__(Glyph)
    shared = table(a)
    assert table(b) == table(c) == shared
    assert a.set_kerning(86, 0) == 0 and table(a) == shared    # a zero amount changes nothing
    a.set_kerning(86, -3)
    own = table(a)
    assert own != shared and table(b) == shared
    a.set_kerning(65535, 7)
    a.set_kerning(0, 1)
    assert table(a) == own
    assert (at(a, 86), at(a, 65535), at(a, 0), at(a, 87)) == (-3, 7, 1, 0)
    assert (at(b, 86), at(c, 65535), b.get_kerning(86), c.get_kerning(0)) == (0, 0, 0, 0)
    c.set_kerning(86, 2)
    assert table(c) not in (shared, own) and (c.get_kerning(86), a.get_kerning(86)) == (2, -3)
    # A glyph made after others with tables of their own went away still reads zeros everywhere.
    del a, c
    fresh = Glyph()
    assert table(fresh) == shared and all(fresh.get_kerning(code) == 0 for code in range(65536))


OUT_OF_MEMORY = """
import resource
from velk.scene.sprites.typeface_sheet import Glyph
glyphs = [Glyph(id=i) for i in range(4000)]            # 250 MiB of tables if each had one
size = int([l for l in open("/proc/self/status") if l.startswith("VmSize")][0].split()[1]) * 1024
resource.setrlimit(resource.RLIMIT_AS, (size + (64 << 20), resource.RLIM_INFINITY))
kerned = 0
try:
    for glyph in glyphs:
        glyph.set_kerning(86, -3)
        kerned += 1
    print("no failure")
except MemoryError as error:
    resource.setrlimit(resource.RLIMIT_AS, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
    failed = glyphs[kerned]
    print(0 < kerned < len(glyphs), str(error), glyphs[0].get_kerning(86), failed.get_kerning(86),
          glyphs[-1].get_kerning(86), failed.set_kerning(86, -3), failed.get_kerning(86))
"""


# AddressSanitizer reserves terabytes of shadow memory up front: a cap on the address space cannot be set
# under it (tools/run asan), so running out of memory is shown only in an uninstrumented run.
@pytest.mark.skipif("libasan" in os.environ.get("LD_PRELOAD", ""), reason="the address space cannot be capped")
def test_no_memory_for_a_table_raises_memory_error():
    """With the address space capped, the glyph whose table cannot be had raises and keeps reading zeros;
    the glyphs kerned before it keep their amounts, and it gets its table once memory is there."""
    result = subprocess.run([sys.executable, "-c", OUT_OF_MEMORY], capture_output=True, text=True, cwd=ROOT,
                            env=dict(os.environ, PYTHONPATH=ROOT), timeout=120)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split(" glyph ")[0] == "True no memory for the kerning table of"
    assert result.stdout.split()[-5:] == ["-3", "0", "0", "0", "-3"]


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
