"""Read a geometry object back as numpy arrays, from its store's records and its GL buffers."""
import contextlib
import gc
import sys

import numpy as np
from OpenGL import GL

from tests.gl_queries import buffer_bytes
from velk.opengl.buffers.index_buffer import IntIndexBuffer
from velk.opengl.buffers.vertex_array import VertexArray, VertexDescription


def frame(mesh):
    """(vertex_array, vertex_description, mesh_store, indexbuffer): the objects the mesh reports to the
    cycle collector; the first two have no Python property."""
    referents = gc.get_referents(mesh)
    return tuple(referents[:4])


def vertex_array_of(mesh):
    vertex_array = frame(mesh)[0]
    assert isinstance(vertex_array, VertexArray)
    return vertex_array


def records(store):
    """The store's records as an (n, floats per record) float32 array, read through `raw`."""
    floats = store.get_stride_size() // 4
    return np.frombuffer(store.raw, dtype=np.float32).reshape(-1, floats)


def positions(store):
    """Record positions rebuilt in double precision from their high and low parts."""
    rows = records(store).astype(np.float64)
    return rows[:, 0:3] + rows[:, 3:6]


def triangles(mesh):
    return np.array(mesh.indexbuffer.indices, dtype=np.int64).reshape(-1, 3)


def triangle_normals(points, tris):
    """(b - a) x (c - a) of every triangle (a, b, c)."""
    a, b, c = points[tris[:, 0]], points[tris[:, 1]], points[tris[:, 2]]
    return np.cross(b - a, c - a)


def uploaded(mesh):
    """(record bytes, index bytes) as the GL buffers hold them."""
    return (buffer_bytes(GL.GL_ARRAY_BUFFER, mesh.mesh_store.gl_id),
            buffer_bytes(GL.GL_ELEMENT_ARRAY_BUFFER, mesh.indexbuffer.gl_id))


def held(mesh):
    """(record bytes, index bytes) as the mesh holds them on the host."""
    record_bytes = bytes(mesh.mesh_store.raw) if mesh.mesh_store.vertices else b""
    return record_bytes, np.array(mesh.indexbuffer.indices, dtype=np.uint32).tobytes()


def ortho(scale, center=(0.0, 0.0)):
    """Clip-space matrix of a parallel view down the z axis: x and y scaled by `scale` about `center`,
    every depth 0 so that nothing is clipped in z."""
    return np.array([[scale, 0, 0, -center[0] * scale],
                     [0, scale, 0, -center[1] * scale],
                     [0, 0, 0, 0],
                     [0, 0, 0, 1]], dtype=np.float64)


