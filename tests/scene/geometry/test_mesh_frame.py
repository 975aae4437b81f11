"""The frame the five geometry objects share: position-only stores, emitters, upload and wiring."""
import math

import numpy as np
import pytest
from OpenGL import GL

from quallo.vector3 import Vector3
from tests.double_split import split_double
from tests.gl_queries import buffer_bytes, integer, vertex_attribute
from tests.scene.geometry.mesh_checks import frame, held, records, uploaded
from tests.unraisable import unraisable_reports
from velk.opengl.buffers.index_buffer import IntIndexBuffer
from velk.opengl.buffers.mesh_store import MeshStore
from velk.opengl.buffers.vertex_array import VertexArray, VertexDescription
from velk.scene.geometry.crowned_orb_mesh import CrownedOrbMesh, CrownedOrbMeshStore
from velk.scene.geometry.flat_sheet_mesh import FlatSheetMesh, PlaneMeshStore
from velk.scene.geometry.graticule_mesh import GraticuleMesh, GraticuleMeshStore
from velk.scene.geometry.sweep_volume_mesh import ConeMeshStore, SweepVolumeMesh
from velk.scene.geometry.view_pyramid_mesh import FrustumMeshStore, ViewPyramidMesh

POSITION_STORES = [ConeMeshStore, FrustumMeshStore, GraticuleMeshStore, PlaneMeshStore]

# A small instance of every geometry class, by module name; the first three have the emitters.
MESHES = {
    "flat_sheet": (FlatSheetMesh, ()),
    "view_pyramid": (ViewPyramidMesh, (-1, 1, -1, 1, 1, 2)),
    "sweep_volume": (SweepVolumeMesh, (-0.5, 0.5, 0.0, 0.5, 1.0, 2.0, 2, 2, False)),
    "graticule": (GraticuleMesh, (0.0, 1.0)),
    "crowned_orb": (CrownedOrbMesh, (0.0, 1.0, 1)),
}
EMITTER_MESHES = ["flat_sheet", "view_pyramid", "sweep_volume"]


def build(name, subclass=None):
    mesh_class, arguments = MESHES[name]
    return (subclass or mesh_class)(*arguments)


QUAD = "(self, Vector3 v0, Vector3 v1, Vector3 v2, Vector3 v3) -> void"
TRIANGLE = "(self, Vector3 v0, Vector3 v1, Vector3 v2) -> void"


@pytest.mark.parametrize("owner, operations", [
    (FlatSheetMesh, {"add_vertices": QUAD, "add_single": TRIANGLE}),
    (ViewPyramidMesh, {"add_vertices": QUAD, "add_single": TRIANGLE, "create_from_fov_aspect":
                       "(double vertical_fov_rad, double aspect_ratio, double near, double far)"}),
    (SweepVolumeMesh, dict({"add_vertices": QUAD, "add_single": TRIANGLE},
                           **{"build_%s_%sfaces" % (axis, flat): "(self) -> void" for axis in "xyz"
                              for flat in ("", "flat_")})),
    (GraticuleMesh, {"create_geometry": "(self, double ecc, double radius) -> void"}),
    (CrownedOrbMesh, {"create_geometry": "(self) -> void",
                      "split": "(self, Vector3 v1, Vector3 v2, int depth, dict vertex_data) -> void"}),
    (CrownedOrbMeshStore, {"buffer_data": "(self) -> void", "get_stride_size": "(self) -> int",
                           "get_last_index": "(self) -> int"}),
] + [(store_class, {"buffer_data": "(self) -> void", "add": "(self, Vector3 position)",
                    "get_stride_size": "(self) -> int"}) for store_class in POSITION_STORES])
def test_each_operation_is_documented_by_its_signature_under_its_own_class(owner, operations):
    # Each module's store is a MeshStore of its own, not a shared intermediate class.
    if issubclass(owner, MeshStore):
        assert owner.__bases__ == (MeshStore,)
    for name, signature in operations.items():
        assert getattr(owner, name).__doc__ == owner.__name__ + "." + name + signature


@pytest.mark.parametrize("store_class", POSITION_STORES)
def test_new_position_store_is_empty_and_uploads_zero_bytes(store_class):
    store = store_class()
    assert isinstance(store, MeshStore)
    assert store.get_stride_size() == 24
    assert store.vertices == []
    with pytest.raises(ValueError):
        store.raw
    GL.glBindBuffer(GL.GL_ARRAY_BUFFER, 0)
    store.buffer_data()
    assert integer(GL.GL_ARRAY_BUFFER_BINDING) == 0
    assert buffer_bytes(GL.GL_ARRAY_BUFFER, store.gl_id) == b""


@pytest.mark.parametrize("store_class", POSITION_STORES)
def test_position_store_splits_each_position_into_high_and_low_floats(store_class):
    points = [(0.1, -2.0 / 3.0, 6378.137), (1e-30, 7.0, -123456.789), (0.0, -0.0, 1e9)]
    store = store_class()
    for point in points:
        assert store.add(Vector3(*point)) is None
    hi, lo = split_double(points)
    expected = np.hstack([hi, lo])
    assert len(store.raw) == 6 * len(points)
    np.testing.assert_array_equal(records(store), expected)
    assert [sorted(vertex) for vertex in store.vertices] == [["_position"]] * 3
    assert store.vertices[1]["_position"] == {
        "hi": dict(zip("xyz", map(float, expected[1, :3]))), "lo": dict(zip("xyz", map(float, expected[1, 3:])))}
    # Bytes count 24 per record, the view counts six floats.
    store.buffer_data()
    assert buffer_bytes(GL.GL_ARRAY_BUFFER, store.gl_id) == expected.astype(np.float32).tobytes()


def test_position_store_raw_writes_reach_the_next_upload_and_vertices_are_a_copy():
    store = GraticuleMeshStore()
    store.add(Vector3(1.0, 2.0, 3.0))
    store.vertices[0]["_position"]["hi"]["x"] = 99.0
    store.raw[5] = 0.5
    assert store.vertices[0]["_position"] == {"hi": {"x": 1.0, "y": 2.0, "z": 3.0},
                                              "lo": {"x": 0.0, "y": 0.0, "z": 0.5}}
    store.buffer_data()
    assert np.frombuffer(buffer_bytes(GL.GL_ARRAY_BUFFER, store.gl_id), np.float32)[5] == 0.5


@pytest.mark.parametrize("store_class", POSITION_STORES)
@pytest.mark.parametrize("value", [None, (1.0, 2.0, 3.0), "1,2,3"])
def test_position_store_refuses_anything_but_a_vector3(store_class, value):
    store = store_class()
    with pytest.raises(TypeError, match="Argument 'position' has incorrect type"):
        store.add(value)
    assert store.vertices == []


def test_buffer_data_goes_through_a_python_subclass_bind_and_unbind():
    calls = []

    class TracedStore(FrustumMeshStore):
        def bind(self):
            calls.append("bind")
            super().bind()

        def unbind(self):
            calls.append("unbind")
            super().unbind()

    store = TracedStore()
    store.add(Vector3(1.0, 2.0, 3.0))
    store.buffer_data()
    assert calls == ["bind", "unbind"]
    assert len(buffer_bytes(GL.GL_ARRAY_BUFFER, store.gl_id)) == 24


def test_a_failing_bind_skips_the_upload():
    class BrokenStore(PlaneMeshStore):
        def bind(self):
            raise RuntimeError("no bind")

    store = BrokenStore()
    store.add(Vector3(1.0, 2.0, 3.0))
    with pytest.raises(RuntimeError, match="no bind"):
        store.buffer_data()
    assert buffer_bytes(GL.GL_ARRAY_BUFFER, store.gl_id) == b""


@pytest.mark.parametrize("name", sorted(MESHES))
def test_constructed_mesh_holds_its_frame_uploaded_and_wired(name):
    mesh = build(name)
    vertex_array, description, store, indices = frame(mesh)
    assert isinstance(vertex_array, VertexArray) and isinstance(description, VertexDescription)
    assert store is mesh.mesh_store and indices is mesh.indexbuffer
    assert isinstance(indices, IntIndexBuffer)
    assert vertex_array.description is description and vertex_array.index_buffer is indices
    with pytest.raises(AttributeError):
        mesh.mesh_store = store
    with pytest.raises(AttributeError):
        mesh.indexbuffer = indices
    # Both the records and the index list went to GL in the constructor, whole.
    assert uploaded(mesh) == held(mesh)
    count = len(indices)
    assert count % 3 == 0 and count > 0
    assert max(indices.indices) < len(store.vertices)
    # The vertex array draws from the store with the record's attributes and from the index buffer.
    stride = store.get_stride_size()
    layout = [(0, 3, 0), (1, 3, 12)] + ([(2, 3, 24), (3, 2, 36)] if stride == 44 else [])
    for location, components, offset in layout:
        assert vertex_attribute(vertex_array, location) == (True, components, GL.GL_FLOAT, False, stride, offset,
                                                            store.gl_id)
    assert vertex_attribute(vertex_array, len(layout))[0] is False
    assert sum(components * 4 for _, components, _ in layout) == stride
    vertex_array.bind()
    try:
        assert integer(GL.GL_ELEMENT_ARRAY_BUFFER_BINDING) == indices.gl_id
    finally:
        vertex_array.unbind()


@pytest.mark.parametrize("name", sorted(MESHES))
def test_destroying_a_mesh_deletes_its_gl_objects(name):
    mesh = build(name)
    names = tuple(part.gl_id for part in frame(mesh) if not isinstance(part, VertexDescription))
    del mesh
    assert not GL.glIsVertexArray(names[0])
    assert not GL.glIsBuffer(names[1]) and not GL.glIsBuffer(names[2])


@pytest.mark.parametrize("name", EMITTER_MESHES)
def test_emitters_append_records_and_indices_from_the_running_counter(name):
    mesh = build(name)
    first = len(mesh.mesh_store.vertices)
    count = len(mesh.indexbuffer)
    corners = [Vector3(float(k), 2.0 * k, -3.0 * k) for k in range(11)]
    mesh.add_vertices(*corners[0:4])
    mesh.add_vertices(*corners[4:8])
    mesh.add_single(*corners[8:11])
    assert mesh.indexbuffer.indices[count:] == [first + k for k in (0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6, 8, 9, 10)]
    np.testing.assert_array_equal(records(mesh.mesh_store)[first:, :3],
                                  [[c.x, c.y, c.z] for c in corners])
    # Nothing is uploaded again; only the host copies grew.
    assert len(uploaded(mesh)[1]) == 4 * count
    # The vertex counter moved on by 11: the next triangle's indices start there.
    mesh.add_single(*corners[:3])
    assert mesh.indexbuffer.indices[-3:] == [first + 11, first + 12, first + 13]


@pytest.mark.parametrize("name", EMITTER_MESHES)
def test_emitter_arguments_are_checked_before_anything_is_appended(name):
    mesh = build(name)
    count = len(mesh.indexbuffer)
    with unraisable_reports() as reports:
        with pytest.raises(TypeError):
            mesh.add_vertices(Vector3(), Vector3(), Vector3(), None)
        with pytest.raises(TypeError):
            mesh.add_single(Vector3(), Vector3())
    assert len(mesh.indexbuffer) == count and reports == []


@pytest.mark.parametrize("name", EMITTER_MESHES)
def test_python_overrides_of_the_emitters_see_every_face_while_the_mesh_is_built(name):
    faces = []

    class Traced(MESHES[name][0]):
        def add_vertices(self, v0, v1, v2, v3):
            faces.append([(v.x, v.y, v.z) for v in (v0, v1, v2, v3)])
            super().add_vertices(v0, v1, v2, v3)

        def add_single(self, v0, v1, v2):
            faces.append([(v.x, v.y, v.z) for v in (v0, v1, v2)])
            super().add_single(v0, v1, v2)

    traced, plain = build(name, Traced), build(name)
    assert held(traced) == held(plain)
    corners = [corner for face in faces for corner in face]
    assert sum(6 if len(face) == 4 else 3 for face in faces) == len(plain.indexbuffer)
    hi, lo = split_double(corners)
    np.testing.assert_array_equal(records(plain.mesh_store), np.hstack([hi, lo]))


@pytest.mark.parametrize("name", EMITTER_MESHES)
def test_a_failing_emitter_is_reported_under_its_name_and_construction_goes_on(name):
    mesh_class = MESHES[name][0]

    class Broken(mesh_class):
        def add_vertices(self, v0, v1, v2, v3):
            raise ValueError("no quads here")

        def add_single(self, v0, v1, v2):
            raise ValueError("no triangles either")

    with unraisable_reports() as reports:
        mesh = build(name, Broken)
    qualified = "velk.scene.geometry.%s_mesh.%s.add_vertices" % (name, mesh_class.__name__)
    assert reports and set(reports) == {(qualified, ValueError, "no quads here")}
    assert len(mesh.indexbuffer) == 0 and mesh.mesh_store.vertices == []
    assert uploaded(mesh) == (b"", b"")
