"""The mesh store base: one GL vertex buffer name, bound and unbound through overridable operations."""
import pytest
from OpenGL import GL

from velk.opengl.buffers.mesh_store import MeshStore
from tests.gl_queries import integer


def test_any_arguments_are_accepted_and_every_store_has_its_own_buffer():
    stores = [MeshStore(), MeshStore(1, 2, key=3)]
    assert stores[0].gl_id != stores[1].gl_id
    assert all(store.gl_id > 0 for store in stores)


def test_python_subclasses_choose_their_own_constructor():
    class Sized(MeshStore):
        def __init__(self, count, *, label):
            self.count, self.label = count, label

    store = Sized(3, label="x")
    assert (store.count, store.label) == (3, "x") and store.gl_id > 0


def test_bind_and_unbind_the_array_buffer_target():
    store = MeshStore()
    assert store.bind() is None
    assert integer(GL.GL_ARRAY_BUFFER_BINDING) == store.gl_id
    assert GL.glIsBuffer(store.gl_id)
    MeshStore().bind()
    store.unbind()
    assert integer(GL.GL_ARRAY_BUFFER_BINDING) == 0


def test_the_base_has_nothing_to_upload():
    with pytest.raises(NotImplementedError):
        MeshStore().buffer_data()


def test_gl_id_is_read_only():
    store = MeshStore()
    with pytest.raises(AttributeError):
        store.gl_id = 5


@pytest.mark.parametrize("name", ["bind", "unbind", "buffer_data"])
def test_docstrings_are_signature_lines(name):
    assert getattr(MeshStore, name).__doc__ == "MeshStore.%s(self) -> void" % name
