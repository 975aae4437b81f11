"""A flat mesh of positions for tests that draw through velk: its vertex description and index buffer."""
from OpenGL import GL

from quallo.vector3f import Vector3f
from velk.opengl.buffers.index_buffer import IntIndexBuffer
from velk.opengl.buffers.vertex_array import VertexAttribute, VertexDescription
from velk.opengl.buffers.vertex_types import PosMeshStore


def position_mesh(corners):
    """(description, indices): the (x, y) corners at z 0 in an uploaded position store at location 0,
    and an uploaded index buffer that numbers them in order."""
    store, indices = PosMeshStore(), IntIndexBuffer()
    for index, (x, y) in enumerate(corners):
        store.add(Vector3f(x, y, 0.0))
        indices.add(index)
    store.buffer_data()
    indices.buffer_data()
    description = VertexDescription()
    description.add_attribute(VertexAttribute(store, 0, 3, GL.GL_FLOAT, False, 0))
    return description, indices
