"""Vertex arrays wired from stores and index buffers: GL state read back, and triangles drawn through them."""
import gc

import pytest
from OpenGL import GL

from quallo.vector3f import Vector3f
from velk.opengl.buffers.index_buffer import IntIndexBuffer
from velk.opengl.buffers.mesh_store import MeshStore
from velk.opengl.buffers.vertex_array import VertexArray, VertexAttribute, VertexDescription
from velk.opengl.buffers.vertex_types import PosMeshStore
from velk.opengl.gl_errors import GlError
from tests.gl_drawing import RenderTarget, compile_program
from tests.gl_queries import integer

VERTEX = """#version 330
layout(location = 0) in vec3 position;
void main() { gl_Position = vec4(position, 1.0); }
"""
FRAGMENT = """#version 330
out vec4 color;
void main() { color = vec4(1.0, 0.5, 0.0, 1.0); }
"""
ORANGE = [255, 128, 0, 255]

# Corners of a 16 x 16 target; the lower-left triangle covers pixel (2, 2), the upper-right one (13, 13).
CORNERS = [(-1, -1, 0), (1, -1, 0), (-1, 1, 0), (1, 1, 0)]
LOWER_LEFT, UPPER_RIGHT = (0, 1, 2), (1, 3, 2)


@pytest.fixture(scope="module")
def program():
    program = compile_program(VERTEX, FRAGMENT)
    yield program
    GL.glDeleteProgram(program)


@pytest.fixture
def target():
    target = RenderTarget(16, 16)
    yield target
    target.release()


def corners_store():
    store = PosMeshStore()
    for corner in CORNERS:
        store.add(Vector3f(*corner))
    return store


def position_array(store, indices):
    description = VertexDescription()
    description.add_attribute(VertexAttribute(store, 0, 3, GL.GL_FLOAT, False, 0))
    return VertexArray(description, indices)


def draw(target, program, array, count):
    with target:
        GL.glUseProgram(program)
        array.bind()
        if array.has_index_buffer:
            GL.glDrawElements(GL.GL_TRIANGLES, count, GL.GL_UNSIGNED_INT, None)
        else:
            GL.glDrawArrays(GL.GL_TRIANGLES, 0, count)
        array.unbind()
        GL.glUseProgram(0)
    pixels = target.pixels()
    return (pixels[2, 2] == ORANGE).all(), (pixels[13, 13] == ORANGE).all()


def test_an_indexed_array_draws_its_triangle(target, program):
    store, indices = corners_store(), IntIndexBuffer()
    for index in LOWER_LEFT:
        indices.add(index)
    store.buffer_data()
    indices.buffer_data()
    array = position_array(store, indices)
    assert draw(target, program, array, len(indices)) == (True, False)
    assert integer(GL.GL_VERTEX_ARRAY_BINDING) == 0


def test_the_array_draws_later_uploads_of_its_store_and_index_buffer(target, program):
    store, indices = PosMeshStore(), IntIndexBuffer()
    array = position_array(store, indices)
    for corner in CORNERS:
        store.add(Vector3f(*corner))
    store.buffer_data()
    for index in UPPER_RIGHT:
        indices.add(index)
    indices.buffer_data()
    assert draw(target, program, array, len(indices)) == (False, True)
    indices.clear()
    for index in LOWER_LEFT:
        indices.add(index)
    indices.buffer_data()
    assert draw(target, program, array, len(indices)) == (True, False)


def test_an_array_without_index_buffer_draws_the_records_in_order(target, program):
    store = PosMeshStore()
    for index in UPPER_RIGHT:
        store.add(Vector3f(*CORNERS[index]))
    store.buffer_data()
    array = position_array(store, None)
    assert not array.has_index_buffer and array.index_buffer is None
    assert draw(target, program, array, len(store)) == (False, True)


def test_the_array_keeps_its_buffers_alive(target, program):
    def build():
        store, indices = corners_store(), IntIndexBuffer()
        for index in LOWER_LEFT:
            indices.add(index)
        store.buffer_data()
        indices.buffer_data()
        return position_array(store, indices)

    array = build()
    gc.collect()
    assert draw(target, program, array, 3) == (True, False)


def attribute_state(location, pname):
    value = GL.GLint()
    GL.glGetVertexAttribiv(location, pname, value)
    return value.value


def test_attributes_are_wired_with_the_stores_stride_and_offsets():
    class Wide(PosMeshStore):
        def get_stride_size(self):
            return 24

    positions, wide, indices = PosMeshStore(), Wide(), IntIndexBuffer()
    description = VertexDescription()
    description.add_attribute(VertexAttribute(positions, 0, 3, GL.GL_FLOAT, False, 0))
    description.add_attribute(VertexAttribute(wide, 1, 2, GL.GL_UNSIGNED_BYTE, True, 12))
    array = VertexArray(description, indices)
    assert array.description is description and array.index_buffer is indices and array.has_index_buffer
    assert [a.stride for a in description.attributes] == [12, 24]
    array.bind()
    try:
        assert integer(GL.GL_ELEMENT_ARRAY_BUFFER_BINDING) == indices.gl_id
        for location, store, size, gl_type, normalized, stride, offset in [
                (0, positions, 3, GL.GL_FLOAT, 0, 12, 0), (1, wide, 2, GL.GL_UNSIGNED_BYTE, 1, 24, 12)]:
            assert attribute_state(location, GL.GL_VERTEX_ATTRIB_ARRAY_ENABLED) == 1
            assert attribute_state(location, GL.GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING) == store.gl_id
            assert attribute_state(location, GL.GL_VERTEX_ATTRIB_ARRAY_SIZE) == size
            assert attribute_state(location, GL.GL_VERTEX_ATTRIB_ARRAY_TYPE) == gl_type
            assert attribute_state(location, GL.GL_VERTEX_ATTRIB_ARRAY_NORMALIZED) == normalized
            assert attribute_state(location, GL.GL_VERTEX_ATTRIB_ARRAY_STRIDE) == stride
            assert (GL.glGetVertexAttribPointerv(location, GL.GL_VERTEX_ATTRIB_ARRAY_POINTER) or 0) == offset
    finally:
        array.unbind()
    assert integer(GL.GL_VERTEX_ARRAY_BINDING) == 0
    assert integer(GL.GL_ARRAY_BUFFER_BINDING) == 0


@pytest.mark.parametrize("arguments, error, message", [
    ((None, 0, 3, GL.GL_FLOAT, False, 0), TypeError, "Argument 'buffer' has incorrect type"),
    ((MeshStore(), 0, 3, GL.GL_FLOAT, False, 0), AttributeError, "get_stride_size"),
    ((PosMeshStore(), 0, 0, GL.GL_FLOAT, False, 0), ValueError, "1 to 4 components, not 0"),
    ((PosMeshStore(), 0, 5, GL.GL_FLOAT, False, 0), ValueError, "1 to 4 components, not 5"),
    ((PosMeshStore(), 0, 3, GL.GL_FLOAT, False, -4), ValueError, "byte_offset must not be negative"),
    ((PosMeshStore(), -1, 3, GL.GL_FLOAT, False, 0), OverflowError, "can't convert negative value to GLuint"),
    ((type("Odd", (PosMeshStore,), {"get_stride_size": lambda self: -12})(), 0, 3, GL.GL_FLOAT, False, 0),
     ValueError, "stride must not be negative, got -12"),
    ((PosMeshStore(), 0, 3, 0, False, 0), ValueError, "0x0 is not a vertex attribute type"),
    ((PosMeshStore(), 0, 3, GL.GL_RGBA, False, 0), ValueError, "0x1908 is not a vertex attribute type"),
])
def test_vertex_attribute_refuses_bad_values(arguments, error, message):
    with pytest.raises(error, match=message):
        VertexAttribute(*arguments)


def test_descriptions_and_arrays_refuse_none_and_wrong_classes():
    with pytest.raises(TypeError, match=r"Argument 'attribute' has incorrect type \(expected "
                                        r"velk.opengl.buffers.vertex_array.VertexAttribute, got NoneType\)"):
        VertexDescription().add_attribute(None)
    with pytest.raises(TypeError, match="Argument 'description' has incorrect type"):
        VertexArray(None, None)
    with pytest.raises(TypeError, match="Argument 'index_buffer' has incorrect type"):
        VertexArray(VertexDescription(), PosMeshStore())


@pytest.mark.parametrize("location, components, gl_type, message", [
    ("limit", 3, GL.GL_FLOAT, r"VertexArray: attribute location \d+ is beyond the driver's \d+"),
    (2**32 - 1, 3, GL.GL_FLOAT, r"VertexArray: attribute location 4294967295 is beyond the driver's \d+"),
    (0, 3, GL.GL_INT_2_10_10_10_REV, "VertexArray failed: GL_INVALID_OPERATION"),
])
def test_arrays_refuse_attributes_the_driver_cannot_wire(location, components, gl_type, message):
    if location == "limit":
        location = integer(GL.GL_MAX_VERTEX_ATTRIBS)
    description = VertexDescription()
    description.add_attribute(VertexAttribute(PosMeshStore(), location, components, gl_type, False, 0))
    with pytest.raises((ValueError, GlError), match=message):
        VertexArray(description, None)
    assert integer(GL.GL_VERTEX_ARRAY_BINDING) == 0
