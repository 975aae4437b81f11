"""Record layouts measured from record structs: the tables they derive, the mistakes they refuse at
import, and the vertex arrays they wire."""
import pytest
from OpenGL import GL

from tests.cython_snippet import build_module
from tests.gl_queries import vertex_attribute

RECORDS = """
from quallo.math_structs cimport double_single3, float2, float4
from velk.opengl.buffers.mesh_store cimport MeshStore
from velk.opengl.buffers.record_layout cimport RecordLayout
from velk.opengl.buffers.vertex_array cimport VertexArray

cdef struct Sprite:
    float2 _pos_min
    float2 _pos_max
    float2 _offset
    float _rotation
    float2 _tex_min
    float2 _tex_max
    float4 _color
    float4 _outline_color
    float4 _glow_color
    float _depth
    float _scale
    float _layer
    float _id

cdef struct Line:
    double_single3 _position
    float4 _color
    float4 _outline
    float _endtype
    float _time
    float _width
    float _id

cdef Sprite s
cdef Line l


def sprite_layout():
    cdef RecordLayout layout = RecordLayout(sizeof(Sprite))
    layout.add(&s, &s._pos_min, sizeof(s._pos_min))
    layout.add(&s, &s._pos_max, sizeof(s._pos_max))
    layout.add(&s, &s._offset, sizeof(s._offset))
    layout.add(&s, &s._rotation, sizeof(s._rotation))
    layout.add(&s, &s._tex_min, sizeof(s._tex_min))
    layout.add(&s, &s._tex_max, sizeof(s._tex_max))
    layout.add(&s, &s._color, sizeof(s._color))
    layout.add(&s, &s._outline_color, sizeof(s._outline_color))
    layout.add(&s, &s._glow_color, sizeof(s._glow_color))
    layout.add(&s, &s._depth, sizeof(s._depth))
    layout.add(&s, &s._scale, sizeof(s._scale))
    layout.add(&s, &s._layer, sizeof(s._layer))
    layout.add(&s, &s._id, sizeof(s._id))
    layout.seal()
    return layout


def line_layout():
    cdef RecordLayout layout = RecordLayout(sizeof(Line))
    layout.add_double_single(&l, &l._position)
    layout.add(&l, &l._color, sizeof(l._color))
    layout.add(&l, &l._outline, sizeof(l._outline))
    layout.add(&l, &l._endtype, sizeof(float))
    layout.add(&l, &l._time, sizeof(float))
    layout.add(&l, &l._width, sizeof(float))
    layout.add(&l, &l._id, sizeof(float))
    layout.seal()
    return layout


def faulty(str fault):
    cdef int field
    cdef RecordLayout layout = RecordLayout(sizeof(Line))
    layout.add_double_single(&l, &l._position)
    if fault == "gap":
        layout.add(&l, &l._outline, sizeof(l._outline))
    elif fault == "twice":
        layout.add(&l, &l._color, sizeof(l._color))
        layout.add(&l, &l._color, sizeof(l._color))
    elif fault == "short":
        layout.add(&l, &l._color, sizeof(l._color))
    elif fault == "wide":
        layout.add(&l, &l._color, 20)
    elif fault == "odd":
        layout.add(&l, &l._color, 6)
    elif fault == "outside":
        layout.add(&l, &l._id, 8)
    elif fault == "sealed":
        layout.add(&l, &l._color, sizeof(l._color))
        layout.add(&l, &l._outline, sizeof(l._outline))
        for field in range(4):
            layout.add(&l, &l._endtype + field, sizeof(float))
        layout.seal()
        layout.add(&l, &l._id, sizeof(float))
    elif fault == "unsealed":
        layout.describe(None)
    layout.seal()


def wire(RecordLayout layout, MeshStore store):
    return VertexArray(layout.describe(store), None)
"""


@pytest.fixture(scope="module")
def records(tmp_path_factory):
    return build_module("record_layouts", RECORDS, tmp_path_factory.mktemp("record_layouts"))


def test_the_sprite_and_line_records_yield_their_attribute_tables(records):
    sprite = records.sprite_layout()
    assert sprite.record_size == 108
    assert sprite.table() == [(0, 2, 0), (1, 2, 8), (2, 2, 16), (3, 1, 24), (4, 2, 28), (5, 2, 36), (6, 4, 44),
                              (7, 4, 60), (8, 4, 76), (9, 1, 92), (10, 1, 96), (11, 1, 100), (12, 1, 104)]
    line = records.line_layout()
    assert line.record_size == 72
    assert line.table() == [(0, 3, 0), (1, 3, 12), (2, 4, 24), (3, 4, 40), (4, 1, 56), (5, 1, 60), (6, 1, 64),
                            (7, 1, 68)]


@pytest.mark.parametrize("fault, error, message", [
    ("gap", ValueError, "vertex attribute 2 starts at byte 40, where byte 24 was expected"),
    ("twice", ValueError, "vertex attribute 3 starts at byte 24, where byte 40 was expected"),
    ("short", ValueError, "the vertex attributes end at byte 40 of a 72-byte record"),
    ("wide", ValueError, "a vertex attribute holds 1 to 4 floats, not 20 bytes"),
    ("odd", ValueError, "a vertex attribute holds 1 to 4 floats, not 6 bytes"),
    ("outside", ValueError, "a field of 8 bytes at byte 68 lies outside the 72-byte record"),
    ("sealed", RuntimeError, "the record layout is sealed"),
    ("unsealed", RuntimeError, "a record layout is sealed before it describes a store"),
])
def test_a_layout_that_does_not_tile_its_record_is_refused(records, fault, error, message):
    with pytest.raises(error, match="^%s$" % message):
        records.faulty(fault)


def test_a_described_store_feeds_every_attribute_at_its_offset(records):
    from velk.opengl.buffers.vertex_types import PosMeshStore
    store = PosMeshStore()
    vertex_array = records.wire(records.sprite_layout(), store)
    buffer_name = vertex_attribute(vertex_array, 0)[6]
    assert buffer_name != 0
    for location, components, offset in records.sprite_layout().table():
        # The stride is the store's own record size, as VertexAttribute reads it.
        assert vertex_attribute(vertex_array, location) == (True, components, GL.GL_FLOAT, False, 12, offset,
                                                            buffer_name)
    assert vertex_attribute(vertex_array, 13)[0] is False
