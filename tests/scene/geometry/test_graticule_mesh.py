import math

import numpy as np
import pytest

from tests.gl_drawing import RenderTarget, draw_mesh
from tests.scene.geometry.mesh_checks import (held, ortho, positions, triangle_normals, triangles, uploaded,
                                              vertex_array_of)
from tests.unraisable import unraisable_reports
from velk.scene.geometry.graticule_mesh import GraticuleMesh, GraticuleMeshStore

WGS84_ECC = 0.081819190842622
WGS84_RADIUS = 6378.137


@pytest.fixture(scope="module")
def earth():
    return GraticuleMesh(WGS84_ECC, WGS84_RADIUS)


@pytest.fixture(scope="module")
def unit_sphere():
    return GraticuleMesh(ecc=0.0, radius=1.0)


def test_lattice_counts_and_index_order(unit_sphere):
    assert isinstance(unit_sphere.mesh_store, GraticuleMeshStore)
    indices = np.array(unit_sphere.indexbuffer.indices)
    assert len(unit_sphere.mesh_store.raw) == 65341 * 6
    assert len(indices) == 388800 and indices.max() == 65340
    assert list(indices[:6]) == [0, 361, 1, 1, 361, 362]
    assert list(indices[-6:]) == [64978, 65339, 64979, 64979, 65339, 65340]
    # Cell (row, column) appends i, i + 361, i + 1, i + 1, i + 361, i + 362 with i = row * 361 + column.
    rows, columns = np.divmod(np.arange(180 * 360), 360)
    first = rows * 361 + columns
    expected = np.stack([first, first + 361, first + 1, first + 1, first + 361, first + 362], axis=1)
    np.testing.assert_array_equal(indices.reshape(-1, 6), expected)
    assert uploaded(unit_sphere) == held(unit_sphere)


def test_records_run_from_the_south_pole_row_by_row(unit_sphere):
    points = positions(unit_sphere.mesh_store)
    np.testing.assert_allclose(points[0], (0, 0, -1), atol=1e-15)
    np.testing.assert_allclose(points[65340], (0, 0, 1), atol=1e-15)
    assert tuple(points[32670]) == (1.0, 0.0, 0.0)
    np.testing.assert_allclose(points[32490], (-1, 0, 0), atol=1e-15)
    # Row r is latitude r - 90, column c longitude c - 180; columns 0 and 360 are one meridian.
    lattice = points.reshape(181, 361, 3)
    latitude = np.degrees(np.arcsin(np.clip(lattice[..., 2], -1, 1)))
    np.testing.assert_allclose(latitude, np.arange(-90, 91)[:, None] + np.zeros((1, 361)), atol=1e-6)
    longitude = np.degrees(np.arctan2(lattice[1:-1, :, 1], lattice[1:-1, :, 0]))
    np.testing.assert_allclose(np.cos(np.radians(longitude - np.arange(-180, 181))), 1.0, atol=1e-12)
    np.testing.assert_allclose(lattice[:, 0], lattice[:, 360], atol=1e-12)


def test_every_record_lies_on_the_ellipsoid(earth):
    points = positions(earth.mesh_store)
    polar_radius = WGS84_RADIUS * math.sqrt(1 - WGS84_ECC ** 2)
    x, y, z = points.T
    np.testing.assert_allclose((x * x + y * y) / WGS84_RADIUS ** 2 + (z * z) / polar_radius ** 2, 1.0, rtol=1e-12)
    equator = points[90 * 361:91 * 361]
    assert (equator[:, 2] == 0.0).all()
    np.testing.assert_allclose(np.hypot(equator[:, 0], equator[:, 1]), WGS84_RADIUS, rtol=1e-14)
    np.testing.assert_allclose(points[65340, 2], 6356.752314245179, rtol=1e-15)
    # The records carry the split that keeps far more than float precision.
    assert np.abs(points[:, 2] - points[:, 2].astype(np.float32)).max() > 1e-4


def test_triangles_run_counter_clockwise_seen_from_the_centre(earth):
    points = positions(earth.mesh_store)
    tris = triangles(earth)
    normals = triangle_normals(points, tris)
    facing = np.einsum("ij,ij->i", normals, points[tris].mean(axis=1))
    area = np.linalg.norm(normals, axis=1)
    # Cells at the poles have two corners on the pole: one of their triangles has no area.
    assert (area < 1e-6).sum() == 2 * 360
    assert (facing[area >= 1e-6] < 0).all()


def test_a_second_create_geometry_appends_a_lattice_indexed_from_zero_without_uploading(unit_sphere):
    mesh = GraticuleMesh(0.0, 1.0)
    before = held(mesh)
    mesh.create_geometry(ecc=0.0, radius=1.0)
    indices = mesh.indexbuffer.indices
    assert len(indices) == 2 * 388800 and indices[388800:] == indices[:388800]
    assert len(mesh.mesh_store.raw) == 2 * 65341 * 6
    assert uploaded(mesh) == before


def test_a_pole_with_no_radius_of_curvature_leaves_the_mesh_empty():
    with unraisable_reports() as reports:
        mesh = GraticuleMesh(1.0, 1.0)
    assert reports == [("velk.scene.geometry.graticule_mesh.GraticuleMesh.create_geometry", ZeroDivisionError,
                        "float division")]
    assert len(mesh.indexbuffer) == 0 and mesh.mesh_store.vertices == []
    assert uploaded(mesh) == (b"", b"")


def test_an_eccentricity_above_one_gives_non_finite_records_without_error():
    with unraisable_reports() as reports:
        mesh = GraticuleMesh(1.5, 1.0)
    assert reports == []
    points = positions(mesh.mesh_store)
    assert len(points) == 65341 and np.isnan(points).any() and np.isfinite(points[90 * 361]).all()


def test_overridden_create_geometry_is_called_and_its_errors_swallowed():
    calls = []

    class Traced(GraticuleMesh):
        def create_geometry(self, ecc, radius):
            calls.append((ecc, radius))
            raise RuntimeError("no lattice")

    with unraisable_reports() as reports:
        mesh = Traced(0.5, 2)
    assert calls == [(0.5, 2.0)]
    assert reports == [("velk.scene.geometry.graticule_mesh.GraticuleMesh.create_geometry", RuntimeError,
                        "no lattice")]
    assert len(mesh.indexbuffer) == 0


@pytest.mark.parametrize("arguments", [(0.0,), (0.0, 1.0, 2.0), ("e", 1.0)])
def test_arguments_are_two_numbers(arguments):
    with pytest.raises(TypeError):
        GraticuleMesh(*arguments)
    with pytest.raises(TypeError):
        GraticuleMesh.create_geometry(GraticuleMesh(0.0, 1.0), *arguments)


def test_the_lattice_covers_the_disk_of_the_ellipsoid(earth):
    target = RenderTarget(64, 64)
    try:
        pixels = draw_mesh(vertex_array_of(earth), len(earth.indexbuffer), ortho(1 / 8000.0), target)
    finally:
        target.release()
    lit = pixels[:, :, 0] == 255
    rows, columns = np.mgrid[0:64, 0:64]
    distance = np.hypot(columns + 0.5 - 32, rows + 0.5 - 32) / 32 * 8000.0
    assert lit[distance < WGS84_RADIUS - 200].all()
    assert not lit[distance > WGS84_RADIUS + 200].any()
