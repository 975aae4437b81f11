"""Every wrapper deletes its GL object when it is destroyed, and destruction during a propagating
exception leaves that exception as it was."""
import pytest
from OpenGL import GL

from velk.opengl.buffers.index_buffer import IntIndexBuffer
from velk.opengl.buffers.mesh_store import MeshStore
from velk.opengl.buffers.param_store import ParamStore
from velk.opengl.buffers.readback_store import ReadbackStore
from velk.opengl.buffers.vertex_array import VertexArray, VertexDescription
from velk.opengl.buffers.vertex_types import PosMeshStore
from tests.gl_queries import bound_buffer


def param_store():
    store = ParamStore(16)
    return store, bound_buffer(store, GL.GL_UNIFORM_BUFFER_BINDING), GL.glIsBuffer


def readback_store():
    store = ReadbackStore(2, 2)
    return store, bound_buffer(store, GL.GL_PIXEL_PACK_BUFFER_BINDING), GL.glIsBuffer


def mesh_store(cls):
    def make():
        store = cls()
        store.bind()  # a generated name becomes a buffer object when first bound
        store.unbind()
        return store, store.gl_id, GL.glIsBuffer
    return make


def index_buffer():
    indices = IntIndexBuffer()
    indices.buffer_data()
    return indices, indices.gl_id, GL.glIsBuffer


def vertex_array():
    array = VertexArray(VertexDescription(), None)
    return array, array.gl_id, GL.glIsVertexArray


class WithFinaliser(MeshStore):
    def __del__(self):
        self.finalised = True


FACTORIES = {"MeshStore": mesh_store(MeshStore), "PosMeshStore": mesh_store(PosMeshStore),
             "python subclass with __del__": mesh_store(WithFinaliser), "ParamStore": param_store,
             "ReadbackStore": readback_store, "IntIndexBuffer": index_buffer, "VertexArray": vertex_array}


@pytest.mark.parametrize("factory", FACTORIES.values(), ids=FACTORIES.keys())
def test_destruction_deletes_the_gl_object(factory):
    owner, name, exists = factory()
    assert exists(name)
    del owner
    assert not exists(name)


@pytest.mark.parametrize("factory", FACTORIES.values(), ids=FACTORIES.keys())
def test_destruction_keeps_a_propagating_exception(factory):
    owner, name, exists = factory()
    holder = [owner]
    del owner
    error = LookupError("kept")
    # The popped owner lives only on the evaluation stack, which is cleared while the error propagates.
    with pytest.raises(LookupError) as raised:
        [holder.pop(), _raise(error)]
    assert raised.value is error
    assert not exists(name)


def _raise(error):
    raise error
