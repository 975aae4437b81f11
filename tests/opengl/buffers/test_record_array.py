"""`raw` views over growable record storage never reach freed memory (stores of 24 and 44-byte records)."""
import gc
import tracemalloc

import numpy as np
import pytest
from OpenGL import GL

from quallo.vector3 import Vector3
from tests.gl_queries import buffer_bytes
from velk.opengl.buffers.record_array import RecordArray, _RecordView
from velk.scene.geometry.crowned_orb_mesh import CrownedOrbMesh
from velk.scene.geometry.graticule_mesh import GraticuleMeshStore


def filled_store(count, start=0):
    store = GraticuleMeshStore()
    for k in range(start, start + count):
        store.add(Vector3(k, k + 0.25, -k))
    return store


def expected_floats(count, start=0):
    k = np.arange(start, start + count, dtype=np.float64)
    zero = np.zeros_like(k)
    return np.stack([k, k + 0.25, zero - k, zero, zero, zero], axis=1).astype(np.float32).ravel()


def test_raw_is_a_writable_flat_float_view_of_the_records_themselves():
    store = filled_store(3)
    raw = store.raw
    assert (raw.format, raw.itemsize, raw.ndim, raw.shape, raw.readonly) == ("f", 4, 1, (18,), False)
    assert raw.c_contiguous
    raw[0] = 7.5
    assert store.vertices[0]["_position"]["hi"]["x"] == 7.5
    # Records added while the storage has room land beside the viewed ones; the view keeps its length
    # and still writes into the store.
    store.add(Vector3(9, 9, 9))
    raw[6] = -1.0
    assert len(raw) == 18 and store.vertices[1]["_position"]["hi"]["x"] == -1.0


def test_a_view_outlives_its_store():
    store = filled_store(5)
    raw = store.raw
    as_array = np.frombuffer(store.raw, dtype=np.float32)
    del store
    gc.collect()
    np.testing.assert_array_equal(np.asarray(raw), expected_floats(5))
    np.testing.assert_array_equal(as_array, expected_floats(5))
    raw[3] = 1.0
    assert as_array[3] == 1.0


def test_growing_under_a_view_moves_the_records_and_leaves_the_view_its_own():
    store = filled_store(4)
    raw = store.raw
    for k in range(4, 5000):
        store.add(Vector3(k, k + 0.25, -k))
    np.testing.assert_array_equal(np.asarray(raw), expected_floats(4))
    np.testing.assert_array_equal(np.asarray(store.raw), expected_floats(5000))
    # The old view no longer reaches the store, and the upload sends the store's records.
    raw[0] = 123.0
    assert store.vertices[0]["_position"]["hi"]["x"] == 0.0
    store.buffer_data()
    assert buffer_bytes(GL.GL_ARRAY_BUFFER, store.gl_id) == expected_floats(5000).tobytes()
    del store
    gc.collect()
    assert raw[0] == 123.0 and raw[23] == 0.0


def test_a_crowned_orb_store_view_survives_a_second_mesh_and_the_mesh_itself():
    orb = CrownedOrbMesh(0.0, 1.0, 3)
    raw = orb.mesh_store.raw
    first = bytes(raw)
    orb.create_geometry()
    assert len(orb.mesh_store.raw) == 2 * len(raw)
    del orb
    gc.collect()
    assert bytes(raw) == first and len(raw) == 545 * 11


def test_storage_is_freed_once_the_store_and_its_last_view_are_gone():
    tracemalloc.start()
    try:
        baseline = tracemalloc.get_traced_memory()[0]
        store = filled_store(20000)
        raw = store.raw
        store.add(Vector3())
        for k in range(40000):
            store.add(Vector3(k, 0, 0))
        assert tracemalloc.get_traced_memory()[0] - baseline > 24 * 60000
        del store
        gc.collect()
        assert tracemalloc.get_traced_memory()[0] - baseline > 24 * 20000
        del raw
        gc.collect()
        assert tracemalloc.get_traced_memory()[0] - baseline < 64 * 1024
    finally:
        tracemalloc.stop()


def test_views_cannot_be_made_without_a_store():
    with pytest.raises(BufferError):
        memoryview(_RecordView())
    with pytest.raises(ValueError):
        RecordArray(6)
