import numpy as np
import pytest

from quallo.vector3 import Vector3
from tests.gl_drawing import RenderTarget, draw_mesh
from tests.scene.geometry.mesh_checks import ortho, positions, vertex_array_of
from velk.scene.geometry.flat_sheet_mesh import FlatSheetMesh, PlaneMeshStore

CORNERS = [(-1.0, -1.0, 0.0), (1.0, -1.0, 0.0), (-1.0, 1.0, 0.0), (1.0, 1.0, 0.0)]


@pytest.mark.parametrize("arguments", [(), (1, 2, 3), ("any", None)])
def test_the_sheet_is_the_unit_square_as_two_triangles_whatever_the_arguments(arguments):
    sheet = FlatSheetMesh(*arguments)
    assert isinstance(sheet.mesh_store, PlaneMeshStore)
    assert sheet.indexbuffer.indices == [0, 1, 2, 1, 3, 2]
    assert [tuple(v["_position"]["hi"].values()) for v in sheet.mesh_store.vertices] == CORNERS
    assert len(sheet.mesh_store.raw) == 24
    assert sheet.mesh_store.get_stride_size() == 24


def test_a_later_triangle_continues_the_numbering():
    sheet = FlatSheetMesh()
    sheet.add_single(Vector3(0, 0, 1), Vector3(1, 0, 1), Vector3(0, 1, 1))
    assert sheet.indexbuffer.indices[6:] == [4, 5, 6]
    np.testing.assert_array_equal(positions(sheet.mesh_store)[4:], [(0, 0, 1), (1, 0, 1), (0, 1, 1)])


@pytest.mark.parametrize("seen_from_front", [True, False])
def test_the_sheet_covers_its_square_and_faces_plus_z(seen_from_front):
    sheet = FlatSheetMesh()
    # Seen from -z the view mirrors x, which turns counter-clockwise triangles clockwise.
    matrix = ortho(0.5) @ np.diag([1.0 if seen_from_front else -1.0, 1.0, 1.0, 1.0])
    target = RenderTarget(32, 32)
    try:
        pixels = draw_mesh(vertex_array_of(sheet), len(sheet.indexbuffer), matrix, target, cull_back_faces=True)
    finally:
        target.release()
    lit = pixels[:, :, 0] == 255
    if not seen_from_front:
        assert not lit.any()
        return
    # The square spans the middle half of the target in both directions, and nothing else.
    assert lit[8:24, 8:24].all()
    assert lit.sum() == 16 * 16
