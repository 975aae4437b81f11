"""The sprite record as other modules cimport it: 108 packed bytes, fields where the shaders read them."""
import pytest

from tests.cython_snippet import build_module

# (field, byte offset, components) in record order; the attribute location is the index.
FIELDS = [("_pos_min", 0, 2), ("_pos_max", 8, 2), ("_offset", 16, 2), ("_rotation", 24, 1),
          ("_tex_min", 28, 2), ("_tex_max", 36, 2), ("_color", 44, 4), ("_outline_color", 60, 4),
          ("_glow_color", 76, 4), ("_depth", 92, 1), ("_scale", 96, 1), ("_layer", 100, 1), ("_id", 104, 1)]

IMPORTER = """
from velk.scene.sprites.billboard_list cimport SpriteVertex

cdef SpriteVertex record
cdef char* base = <char*>&record
SIZE = sizeof(SpriteVertex)
OFFSETS = [%s]
SIZES = [%s]
""" % (", ".join("<char*>&record.%s - base" % name for name, _, _ in FIELDS),
       ", ".join("sizeof(record.%s)" % name for name, _, _ in FIELDS))


@pytest.fixture(scope="module")
def importer(tmp_path_factory):
    return build_module("sprite_vertex_importer", IMPORTER, tmp_path_factory.mktemp("sprite_vertex"))


def test_the_record_is_packed_in_field_order(importer):
    assert importer.SIZE == 108
    assert importer.OFFSETS == [offset for _, offset, _ in FIELDS]
    assert importer.SIZES == [4 * components for _, _, components in FIELDS]
