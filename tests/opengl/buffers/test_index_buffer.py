"""Index buffers: 32-bit indices held on the host, uploaded whole without disturbing any vertex array."""
import struct

import pytest
from OpenGL import GL

from velk.opengl.buffers.index_buffer import IntIndexBuffer
from velk.opengl.buffers.vertex_array import VertexArray, VertexDescription
from tests.gl_queries import buffer_bytes, integer


def test_indices_are_uploaded_as_unsigned_ints():
    indices = IntIndexBuffer()
    for index in (0, 1, 2, 4294967295):
        indices.add(index)
    assert len(indices) == 4 and indices.indices == [0, 1, 2, 4294967295]
    assert buffer_bytes(GL.GL_ELEMENT_ARRAY_BUFFER, indices.gl_id) == b""
    indices.buffer_data()
    assert buffer_bytes(GL.GL_ELEMENT_ARRAY_BUFFER, indices.gl_id) == struct.pack("4I", 0, 1, 2, 4294967295)


def test_clear_empties_the_list_and_the_next_upload_replaces_the_old_one():
    indices = IntIndexBuffer()
    indices.add(7)
    indices.buffer_data()
    indices.clear()
    assert len(indices) == 0
    assert buffer_bytes(GL.GL_ELEMENT_ARRAY_BUFFER, indices.gl_id) == struct.pack("I", 7)
    indices.buffer_data()
    assert buffer_bytes(GL.GL_ELEMENT_ARRAY_BUFFER, indices.gl_id) == b""


def test_an_upload_leaves_the_bound_vertex_array_and_buffer_bindings_alone():
    wired, other = IntIndexBuffer(), IntIndexBuffer()
    array = VertexArray(VertexDescription(), wired)
    array.bind()
    other.add(3)
    other.buffer_data()
    assert integer(GL.GL_VERTEX_ARRAY_BINDING) == array.gl_id
    assert integer(GL.GL_ELEMENT_ARRAY_BUFFER_BINDING) == wired.gl_id
    assert integer(GL.GL_ARRAY_BUFFER_BINDING) == 0
    array.unbind()


@pytest.mark.parametrize("index, error, message", [
    (-1, OverflowError, "^can't convert negative value to GLuint$"),
    (2 ** 32, OverflowError, ""),
    ("1", TypeError, "an integer is required"),
])
def test_add_refuses_what_is_no_32_bit_unsigned_integer(index, error, message):
    indices = IntIndexBuffer()
    with pytest.raises(error, match=message):
        indices.add(index)
    assert len(indices) == 0
