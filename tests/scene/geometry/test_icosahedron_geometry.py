"""The subdivided icosahedron: its vertices, its index order (faces and their edges), its upload."""
import numpy as np
import pytest

from tests.gl_drawing import RenderTarget, draw_mesh
from tests.scene.geometry.mesh_checks import held, positions, triangle_normals, uploaded, vertex_array_of
from velk.scene.geometry.icosahedron_geometry import IcosahedronGeometry, IcosahedronMeshStore


def edges(pairs):
    return {tuple(sorted(pair)) for pair in pairs}


@pytest.mark.parametrize("subdivisions", [0, 1, 3])
def test_faces_cover_the_unit_sphere_clockwise_and_their_lines_are_every_edge(subdivisions):
    mesh = IcosahedronGeometry(subdivisions)
    points = positions(mesh.mesh_store)
    indices = np.array(mesh.indexbuffer.indices).reshape(-1, 6)
    faces = 20 * 4 ** subdivisions
    assert len(points) == 10 * 4 ** subdivisions + 2 and indices.shape == (faces, 6)
    assert len(mesh.indexbuffer) == 6 * faces and mesh.subdivisions == subdivisions
    assert np.allclose(np.linalg.norm(points, axis=1), 1.0, atol=1e-7)
    # No vertex twice: shared edges share their midpoints.
    assert len(np.unique(points.round(9), axis=0)) == len(points)
    front, empty = indices[:, :3], indices[:, 3:]
    # Each face (a, b, c) is clockwise seen from outside and followed by the empty triangle (b, c, c).
    centres = points[front].sum(axis=1)
    assert (np.einsum("ij,ij->i", triangle_normals(points, front), centres) < 0).all()
    assert (empty == front[:, [1, 2, 2]]).all()
    assert len({tuple(sorted(face)) for face in front.tolist()}) == faces
    # All faces together are the whole sphere: their areas add up to what a fine mesh gets close to.
    areas = np.linalg.norm(triangle_normals(points, front), axis=1) / 2
    assert 0.6 * 4 * np.pi < areas.sum() <= 4 * np.pi
    # The line draw pairs consecutive indices: every edge of the faces, and besides only empty pairs.
    line_pairs = indices.reshape(-1, 2)
    face_edges = edges(np.concatenate([front[:, [0, 1]], front[:, [1, 2]], front[:, [2, 0]]]))
    assert edges(pair for pair in line_pairs if pair[0] != pair[1]) == face_edges
    assert len(face_edges) == 30 * 4 ** subdivisions
    assert uploaded(mesh) == held(mesh)


def test_a_culled_draw_fills_the_disc():
    mesh = IcosahedronGeometry(3)
    target = RenderTarget(64, 64)
    try:
        # Clockwise faces are front faces here: flip the view so that counter-clockwise culling keeps them.
        matrix = np.diag([-0.9, 0.9, 0.9, 1.0])
        pixels = draw_mesh(vertex_array_of(mesh), len(mesh.indexbuffer), matrix, target, cull_back_faces=True)
    finally:
        target.release()
    covered = pixels[:, :, 0] == 255
    assert covered[32, 32] and not covered[0, 0] and not covered[32, 62]
    assert abs(covered.sum() / (np.pi * (0.9 * 32) ** 2) - 1.0) < 0.05


@pytest.mark.parametrize("subdivisions", [-1, 7])
def test_subdivisions_outside_the_range_are_refused(subdivisions):
    with pytest.raises(ValueError, match="subdivisions must lie between 0 and 6, not %d" % subdivisions):
        IcosahedronGeometry(subdivisions)


def test_the_store_keeps_24_byte_position_records():
    store = IcosahedronMeshStore()
    assert store.get_stride_size() == 24 and store.vertices == []
