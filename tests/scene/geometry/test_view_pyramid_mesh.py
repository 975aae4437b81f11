import math

import numpy as np
import pytest

from tests.gl_drawing import RenderTarget, draw_mesh
from tests.scene.geometry.mesh_checks import held, ortho, positions, triangle_normals, triangles, vertex_array_of
from velk.scene.geometry.view_pyramid_mesh import FrustumMeshStore, ViewPyramidMesh


def corners(left, right, bottom, top, near, far):
    s = far / near
    return [(left, bottom, near), (s * left, s * bottom, far), (right, bottom, near), (s * right, s * bottom, far),
            (left, top, near), (s * left, s * top, far), (right, top, near), (s * right, s * top, far)]


FACES = [(0, 1, 2, 3), (4, 6, 5, 7), (0, 4, 1, 5), (2, 3, 6, 7), (0, 2, 4, 6), (1, 5, 3, 7)]


@pytest.mark.parametrize("extents", [(-1, 1, -1, 1, 1, 2), (-0.4, 0.7, -0.2, 0.3, 0.5, 40.0),
                                     (-1, 1, -1, 1, 3, 3)])
def test_six_faces_of_four_records_each_in_face_order(extents):
    pyramid = ViewPyramidMesh(*extents)
    assert isinstance(pyramid.mesh_store, FrustumMeshStore)
    c = corners(*extents)
    expected = [c[k] for face in FACES for k in face]
    np.testing.assert_allclose(positions(pyramid.mesh_store), expected, rtol=1e-15)
    assert pyramid.indexbuffer.indices == [4 * k + o for k in range(6) for o in (0, 1, 2, 1, 3, 2)]


def test_the_documented_example_and_keywords():
    pyramid = ViewPyramidMesh(left=-1, right=1, bottom=-1, top=1, near=1, far=2)
    np.testing.assert_array_equal(positions(pyramid.mesh_store)[:4], [(-1, -1, 1), (-2, -2, 2), (1, -1, 1), (2, -2, 2)])
    assert len(pyramid.indexbuffer) == 36


def test_every_triangle_runs_counter_clockwise_seen_from_inside():
    pyramid = ViewPyramidMesh(-0.4, 0.7, -0.2, 0.3, 0.5, 40.0)
    points = positions(pyramid.mesh_store)
    tris = triangles(pyramid)
    inside = points.mean(axis=0)
    normals = triangle_normals(points, tris)
    assert (np.einsum("ij,ij->i", normals, inside - points[tris[:, 0]]) > 0).all()


def test_zero_near_plane_is_refused():
    with pytest.raises(ZeroDivisionError, match="^float division$"):
        ViewPyramidMesh(-1, 1, -1, 1, 0, 5)
    with pytest.raises(ZeroDivisionError, match="^float division$"):
        ViewPyramidMesh.create_from_fov_aspect(1.0, 1.5, 0.0, 5.0)


def test_field_of_view_and_aspect_give_the_matching_extents():
    fov, aspect, near, far = 0.9, 1.6, 0.25, 30.0
    h = math.tan(fov / 2) * near
    w = h * aspect
    made = ViewPyramidMesh.create_from_fov_aspect(vertical_fov_rad=fov, aspect_ratio=aspect, near=near, far=far)
    assert type(made) is ViewPyramidMesh
    assert held(made) == held(ViewPyramidMesh(-w, w, -h, h, near, far))


@pytest.mark.parametrize("arguments", [(1, 2, 3, 4, 5), (1, 2, 3, 4, 5, 6, 7), ("a", 1, 1, 1, 1, 1)])
def test_arguments_are_six_numbers(arguments):
    with pytest.raises(TypeError):
        ViewPyramidMesh(*arguments)


def test_the_frustum_covers_its_projection():
    # Looking down the z axis at a frustum from z = 1 to 2: the far rectangle (x, y in -2..2) bounds it.
    pyramid = ViewPyramidMesh(-1, 1, -0.5, 0.5, 1, 2)
    target = RenderTarget(40, 40)
    try:
        pixels = draw_mesh(vertex_array_of(pyramid), len(pyramid.indexbuffer), ortho(0.25), target)
    finally:
        target.release()
    lit = pixels[:, :, 0] == 255
    # x spans -2..2 -> columns 10..30, y spans -1..1 -> rows 15..25.
    assert lit[15:25, 10:30].all()
    assert lit.sum() == 20 * 10
