"""What other modules reach through the declaration files: the StageSetupBlock record, the stage setup's
host block, ParamStore.set_data, the vertex array's fields and the tables of virtual operations."""
import struct

import pytest
from OpenGL import GL

from quallo.rectanglef import Rectanglef
from quallo.vector3f import Vector3f
from velk.opengl.buffers.index_buffer import IntIndexBuffer
from velk.opengl.buffers.param_store import ParamStore
from velk.opengl.buffers.vertex_array import VertexArray, VertexDescription
from velk.opengl.buffers.vertex_types import PosMeshStore
from velk.opengl.camera import Camera
from velk.opengl.stage_setup import StageSetup
from tests.cython_snippet import build_module
from tests.gl_queries import bound_buffer, buffer_bytes
from tests.opengl.stage_block import MEMBERS, EarthCamera

IMPORTER = """
from velk.opengl.buffers.mesh_store cimport MeshStore
from velk.opengl.buffers.param_store cimport ParamStore
from velk.opengl.buffers.vertex_array cimport VertexArray
from velk.opengl.camera cimport Camera
from velk.opengl.stage_setup cimport StageSetup, StageSetupBlock

cdef StageSetupBlock record
cdef char* base = <char*>&record
SIZE = sizeof(StageSetupBlock)
OFFSETS = {
    "view": <char*>&record.view - base, "proj": <char*>&record.proj - base,
    "log_z_fcoef": <char*>&record.log_z_fcoef - base, "log_z_near": <char*>&record.log_z_near - base,
    "padding0": <char*>&record.padding0 - base, "padding1": <char*>&record.padding1 - base,
    "eye_high": <char*>&record.eye_high - base, "padding2": <char*>&record.padding2 - base,
    "eye_low": <char*>&record.eye_low - base, "padding3": <char*>&record.padding3 - base,
    "view_dir_high": <char*>&record.view_dir_high - base, "padding4": <char*>&record.padding4 - base,
    "view_dir_low": <char*>&record.view_dir_low - base,
    "view_width": <char*>&record.view_width - base, "view_height": <char*>&record.view_height - base,
}

def host_block(StageSetup stage):
    return (<char*>&stage.block)[:sizeof(StageSetupBlock)]

def set_data(ParamStore store, unsigned int offset, bytes data):
    store.set_data(offset, <const char*>data, len(data))

def update(Camera camera):
    camera.update()
    return "returned"

def upload(MeshStore store):
    store.buffer_data()

def array_fields(VertexArray array):
    array.bind()
    array.unbind()
    return array.gl_id, array.has_index_buffer, array.index_buffer
"""


@pytest.fixture(scope="module")
def importer(tmp_path_factory):
    return build_module("spine_importer", IMPORTER, tmp_path_factory.mktemp("spine_importer"))


def test_the_host_record_has_the_block_layout(importer):
    assert importer.SIZE == 212
    paddings = {"padding0": 136, "padding1": 140, "padding2": 156, "padding3": 172, "padding4": 188}
    assert importer.OFFSETS == dict({name: offset for name, (offset, fmt) in MEMBERS.items()}, **paddings)


def test_the_host_block_is_zero_until_apply_and_then_what_was_uploaded(importer):
    stage = StageSetup()
    assert importer.host_block(stage) == bytes(212)
    stage.camera = EarthCamera()
    stage.apply()
    uploaded = buffer_bytes(GL.GL_UNIFORM_BUFFER, bound_buffer(stage.param_store, GL.GL_UNIFORM_BUFFER_BINDING))
    assert importer.host_block(stage) == uploaded
    stage.camera.eye = None
    with pytest.raises(TypeError):
        stage.apply()
    assert importer.host_block(stage) == uploaded


def test_set_data_copies_into_the_host_copy_without_uploading(importer):
    store = ParamStore(12)
    importer.set_data(store, 0, struct.pack("3f", 1, 2, 3))
    store.buffer_data()
    importer.set_data(store, 4, struct.pack("f", 9))
    name = bound_buffer(store, GL.GL_UNIFORM_BUFFER_BINDING)
    assert buffer_bytes(GL.GL_UNIFORM_BUFFER, name) == struct.pack("3f", 1, 2, 3)
    store.buffer_data()
    assert buffer_bytes(GL.GL_UNIFORM_BUFFER, name) == struct.pack("3f", 1, 9, 3)


def test_a_table_call_of_update_runs_the_override_and_reports_its_error_as_unraisable(importer, monkeypatch):
    reports = []
    monkeypatch.setattr("sys.unraisablehook", reports.append)

    class Orbit(Camera):
        def update(self):
            self.updated = True
            raise ValueError("lost orbit")

    camera = Orbit(Rectanglef())
    assert importer.update(camera) == "returned"
    assert camera.updated
    assert [(type(r.exc_value), str(r.exc_value), r.object) for r in reports] == [
        (ValueError, "lost orbit", "velk.opengl.camera.Camera.update")]


def test_a_table_call_of_buffer_data_uploads_through_the_overridden_bind(importer):
    calls = []

    class Recording(PosMeshStore):
        def bind(self):
            calls.append("bind")
            super().bind()

    store = Recording()
    store.add(Vector3f(1, 2, 3))
    importer.upload(store)
    assert calls == ["bind"]
    assert buffer_bytes(GL.GL_ARRAY_BUFFER, store.gl_id) == struct.pack("3f", 1, 2, 3)


def test_the_vertex_array_fields_a_draw_context_reads(importer):
    indices = IntIndexBuffer()
    indexed = VertexArray(VertexDescription(), indices)
    assert importer.array_fields(indexed) == (indexed.gl_id, True, indices)
    plain = VertexArray(VertexDescription(), None)
    assert importer.array_fields(plain) == (plain.gl_id, False, None)
