import math

import numpy as np
import pytest
from OpenGL import GL

from quallo.vector3 import Vector3
from tests.gl_drawing import RenderTarget, draw_mesh
from tests.gl_queries import buffer_bytes
from tests.scene.geometry.mesh_checks import (held, ortho, positions, records, triangle_normals, triangles,
                                              uploaded, vertex_array_of)
from tests.unraisable import unraisable_reports
from velk.scene.geometry.crowned_orb_mesh import CrownedOrbMesh, CrownedOrbMeshStore

WGS84_ECC = 0.081819190842622
AIR_SHELL = (WGS84_ECC, 6537.590424999999, 6)
MODULE = "velk.scene.geometry.crowned_orb_mesh."


def index_count(depth):
    cap_rows = 2 * depth + 1
    first_grid_row = int(1 / (1 - (cap_rows - 1) ** 2 / cap_rows ** 2))
    grid_rows = 2 ** depth
    return 8 * (3 + 21 * (2 ** depth - 1) + 6 * grid_rows * (grid_rows - first_grid_row))


@pytest.fixture(scope="module")
def air_shell():
    return CrownedOrbMesh(*AIR_SHELL)


@pytest.mark.parametrize("depth, vertices, indices", [
    (1, 57, 288), (2, 167, 912), (3, 545, 3120), (4, 2015, 11760), (5, 7909, index_count(5)),
    # Depth 0: the polar fans reach the equator, an octahedron with a split seam vertex.
    (0, 7, 24),
])
def test_counts_by_depth(depth, vertices, indices):
    orb = CrownedOrbMesh(WGS84_ECC, 6378.137, depth)
    assert isinstance(orb.mesh_store, CrownedOrbMeshStore)
    assert orb.mesh_store.get_last_index() == vertices - 1
    assert len(orb.mesh_store.raw) == 11 * vertices
    assert len(orb.indexbuffer) == indices == index_count(depth)
    assert uploaded(orb) == held(orb)


def test_the_air_shell_mesh(air_shell):
    assert len(air_shell.indexbuffer) == index_count(6) == 188784
    assert air_shell.mesh_store.get_last_index() + 1 == 31743


def check_on_the_ellipsoid(orb, ecc, radius):
    rows = records(orb.mesh_store).astype(np.float64)
    points, normals, u, v = positions(orb.mesh_store), rows[:, 6:9], rows[:, 9], rows[:, 10]
    polar = radius * math.sqrt(1 - ecc ** 2)
    x, y, z = points.T
    np.testing.assert_allclose((x * x + y * y) / radius ** 2 + z * z / polar ** 2, 1.0, rtol=1e-12)
    # Unit normals along the surface gradient, pointing outward.
    np.testing.assert_allclose(np.linalg.norm(normals, axis=1), 1.0, rtol=1e-6)
    gradient = points / [radius ** 2, radius ** 2, polar ** 2]
    gradient /= np.linalg.norm(gradient, axis=1)[:, None]
    np.testing.assert_allclose(normals, gradient, atol=1e-6)
    # Texture coordinates: u the longitude over a full turn, v from 0 at the north pole to 1 at the south.
    latitude = np.arctan2(z, (1 - ecc ** 2) * np.hypot(x, y))
    np.testing.assert_allclose(v, 0.5 - latitude / math.pi, atol=1e-7)
    longitude = np.arctan2(y, x)
    off_pole = np.abs(latitude) < math.pi / 2 - 1e-9
    np.testing.assert_allclose(np.cos(2 * math.pi * u[off_pole]), np.cos(longitude[off_pole]), atol=1e-6)
    np.testing.assert_allclose(np.sin(2 * math.pi * u[off_pole]), np.sin(longitude[off_pole]), atol=1e-6)
    assert ((u >= 0) & (u <= 1)).all() and (u[~off_pole] == 0).all()
    # Every triangle turns clockwise seen from outside.
    tris = triangles(orb)
    facing = np.einsum("ij,ij->i", triangle_normals(points, tris), normals[tris].sum(axis=1))
    assert (facing < 0).all()


@pytest.mark.parametrize("ecc, radius, depth", [(WGS84_ECC, 6378.137, 4), (0.0, 100.0, 4), (0.6, 3.0, 2)])
def test_vertices_lie_on_the_ellipsoid_with_outward_normals_and_clockwise_triangles(ecc, radius, depth):
    check_on_the_ellipsoid(CrownedOrbMesh(ecc, radius, depth), ecc, radius)


def test_the_air_shell_lies_on_its_ellipsoid(air_shell):
    check_on_the_ellipsoid(air_shell, *AIR_SHELL[:2])


def test_the_mesh_starts_at_the_north_pole():
    orb = CrownedOrbMesh(0.0, 100.0, 4)
    assert orb.indexbuffer.indices[:3] == [0, 1, 2]
    pole, first, second = orb.mesh_store.vertices[:3]
    assert pole["_normal"] == {"x": float(np.float32(math.cos(math.pi / 2))), "y": 0.0, "z": 1.0}
    assert pole["_texture_coord"] == {"x": 0.0, "y": 0.0}
    assert pole["_position"]["hi"]["z"] == 100.0
    # Then the first cap row at longitudes pi/2 and 0.
    assert first["_texture_coord"]["x"] == 0.25 and second["_texture_coord"]["x"] == 0.0
    assert first["_texture_coord"]["y"] == second["_texture_coord"]["y"] > 0.0


def test_the_equator_is_shared_by_both_hemispheres():
    orb = CrownedOrbMesh(WGS84_ECC, 6378.137, 3)
    v = records(orb.mesh_store)[:, 10]
    equator = np.flatnonzero(v == 0.5)
    # Four quadrants of 2 ** depth columns, with the meridian at 0 and at 2 pi apart.
    assert len(equator) == 4 * 8 + 1
    tris = triangles(orb)
    north = np.isin(tris, equator).any(axis=1) & (v[tris] < 0.5).any(axis=1)
    south = np.isin(tris, equator).any(axis=1) & (v[tris] > 0.5).any(axis=1)
    assert set(tris[north][np.isin(tris[north], equator)]) == set(equator)
    assert set(tris[south][np.isin(tris[south], equator)]) == set(equator)


@pytest.mark.parametrize("depth, separate", [(3, 0), (4, 12), (5, 48), (6, 136)])
def test_only_exactly_equal_points_share_a_vertex(depth, separate):
    orb = CrownedOrbMesh(WGS84_ECC, 6537.59, depth)
    rows = records(orb.mesh_store)
    # Points equal up to the last bits of their longitude, and not by texture coordinate.
    keys = np.round(np.hstack([positions(orb.mesh_store), rows[:, 9:11]]), 6)
    assert len(rows) - len(np.unique(keys, axis=0)) == separate


def test_a_python_split_override_sees_the_shared_table_and_gets_the_same_mesh():
    calls = []

    class Traced(CrownedOrbMesh):
        def split(self, v1, v2, depth, vertex_data):
            calls.append((depth, len(vertex_data)))
            super().split(v1, v2, depth, vertex_data)

    traced = Traced(WGS84_ECC, 6537.59, 4)
    assert held(traced) == held(CrownedOrbMesh(WGS84_ECC, 6537.59, 4))
    assert len(calls) == 8 * (2 ** 4 - 1)
    # The table holds every vertex made so far: the pole and the first cap row when the first split runs.
    assert calls[0] == (3, 3)
    assert all(size > 3 for _, size in calls[1:])


def test_a_second_create_geometry_appends_a_copy_indexed_after_the_first():
    orb = CrownedOrbMesh(0.0, 1.0, 2)
    before_records, before_indices = held(orb)
    orb.create_geometry()
    indices = orb.indexbuffer.indices
    assert len(indices) == 2 * 912 and orb.mesh_store.get_last_index() == 2 * 167 - 1
    assert [i - 167 for i in indices[912:]] == indices[:912]
    assert held(orb)[0] == 2 * before_records
    assert uploaded(orb) == (before_records, before_indices)


def test_split_from_python_appends_two_cap_rows():
    orb = CrownedOrbMesh(0.0, 1.0, 1)
    count = len(orb.indexbuffer)
    table = {}
    orb.split(v1=Vector3(0.0, 1.0, 1.0), v2=Vector3(1.0, 1.0, 1.0), depth=0, vertex_data=table)
    assert len(orb.indexbuffer) == count + 21
    # v1, v2, their midpoint one row down and the five points of the next two rows.
    assert len(table) == 8
    assert all(isinstance(key, tuple) and len(key) == 5 and all(type(k) is float for k in key) for key in table)
    assert set(orb.indexbuffer.indices[count:]) == set(table.values())


def test_split_steps_down_and_halves_through_the_vectors_own_operations():
    calls = []

    class Traced(Vector3):
        def add(self, other):
            calls.append("add")
            total = super().add(other)
            return Traced(total.x, total.y, total.z)

        def multiply(self, factor):
            calls.append("multiply %r" % factor)
            product = super().multiply(factor)
            return Traced(product.x, product.y, product.z)

    orb = CrownedOrbMesh(0.0, 1.0, 1)
    orb.split(Traced(0.0, 1.0, 1.0), Traced(1.0, 1.0, 1.0), 0, {})
    # o1, o2, their sum halved into vm, then e1, em, e2 one row further down.
    assert calls == ["add", "add", "add", "multiply 0.5", "add", "add", "add"]


@pytest.mark.parametrize("arguments", [
    (Vector3(), Vector3(), 0, type("Table", (dict,), {})()),
    (Vector3(), None, 0, {}),
    (Vector3(), (0, 1, 0), 0, {}),
    (Vector3(), Vector3(), 0),
])
def test_split_checks_its_arguments(arguments):
    orb = CrownedOrbMesh(0.0, 1.0, 1)
    with pytest.raises(TypeError):
        orb.split(*arguments)


@pytest.mark.parametrize("depth, error, message", [
    (-1, ZeroDivisionError, "float division"), (-5, ZeroDivisionError, "float division"),
    # Past depth 9 time and memory run away (fourfold per step); the limit is refused at once.
    (10, ValueError, "depth 10 is deeper than 9, the deepest crowned orb built"),
    (31, ValueError, "depth 31 is deeper than 9"),
])
def test_depths_without_a_grid_or_past_the_limit_are_refused(depth, error, message):
    with pytest.raises(error, match=message):
        CrownedOrbMesh(0.0, 1.0, depth)


def test_split_refuses_a_depth_past_the_deepest_cap():
    orb = CrownedOrbMesh(0.0, 1.0, 1)
    count = len(orb.indexbuffer)
    table = {}
    with unraisable_reports() as reports:
        # Unbounded, this recursion would overflow the C stack; reported like any failing split.
        orb.split(Vector3(0.0, 1.0, 1.0), Vector3(1.0, 1.0, 1.0), 100000, table)
        orb.split(Vector3(0.0, 1.0, 1.0), Vector3(1.0, 1.0, 1.0), 9, table)
    assert reports == [(MODULE + "CrownedOrbMesh.split", ValueError,
                        "split depth %d is deeper than 8, the deepest a cap goes" % depth) for depth in (100000, 9)]
    assert len(orb.indexbuffer) == count and table == {}
    # The deepest a depth-9 mesh makes: 2 ** 9 - 1 calls of seven triangles each.
    orb.split(Vector3(0.0, 1.0, 1.0), Vector3(1.0, 1.0, 1.0), 8, table)
    assert len(orb.indexbuffer) == count + 21 * (2 ** 9 - 1)


def test_a_failing_point_is_reported_and_stands_as_index_zero():
    with unraisable_reports() as reports:
        orb = CrownedOrbMesh(1.0, 1.0, 1)
    # With ecc 1 the poles have no radius of curvature: each of the eight fans loses its pole.
    assert reports == [(MODULE + "CrownedOrbMesh.convert", ZeroDivisionError, "float division")] * 8
    assert orb.indexbuffer.indices[:3] == [0, 0, 1]
    assert len(orb.indexbuffer) == 288


@pytest.mark.parametrize("name", ["split", "create_geometry"])
def test_failing_overrides_are_reported_and_the_mesh_is_still_built(name):
    def fail(self, *arguments):
        raise RuntimeError(name)

    Broken = type("Broken", (CrownedOrbMesh,), {name: fail})
    with unraisable_reports() as reports:
        orb = Broken(0.0, 1.0, 2)
    calls = 8 if name == "split" else 1
    assert reports == [(MODULE + "CrownedOrbMesh." + name, RuntimeError, name)] * calls
    assert uploaded(orb) == held(orb)
    assert len(orb.indexbuffer) == (index_count(2) - 8 * 21 * 3 if name == "split" else 0)


def test_new_store_and_record_mappings():
    store = CrownedOrbMeshStore(1, 2, key=3)
    assert store.get_stride_size() == 44 and store.get_last_index() == -1
    assert store.vertices == []
    with pytest.raises(ValueError):
        store.raw
    store.buffer_data()
    assert buffer_bytes(GL.GL_ARRAY_BUFFER, store.gl_id) == b""
    orb = CrownedOrbMesh(0.0, 2.0, 1)
    vertex = orb.mesh_store.vertices[5]
    assert sorted(vertex) == ["_normal", "_position", "_texture_coord"]
    assert sorted(vertex["_position"]) == ["hi", "lo"] and sorted(vertex["_texture_coord"]) == ["x", "y"]
    row = records(orb.mesh_store)[5]
    assert [vertex["_normal"][k] for k in "xyz"] + [vertex["_texture_coord"][k] for k in "xy"] == list(row[6:])


def test_the_orb_covers_its_disk_and_its_triangles_face_inward():
    orb = CrownedOrbMesh(0.0, 1.0, 3)
    target = RenderTarget(64, 64)
    rows, columns = np.mgrid[0:64, 0:64]
    distance = np.hypot(columns + 0.5 - 32, rows + 0.5 - 32) / 32 / 0.8
    try:
        pixels = draw_mesh(vertex_array_of(orb), len(orb.indexbuffer), ortho(0.8), target)
        lit = pixels[:, :, 0] == 255
        assert lit[distance < 0.97].all() and not lit[distance > 1.03].any()
        # The first half of the indices is the northern hemisphere. Seen from above its triangles turn
        # clockwise and are culled as back faces; seen from below (through the sphere) they are drawn.
        north = len(orb.indexbuffer) // 2
        above = draw_mesh(vertex_array_of(orb), north, ortho(0.8), target, cull_back_faces=True)
        below = draw_mesh(vertex_array_of(orb), north, ortho(0.8) @ np.diag([-1.0, 1, 1, 1]), target,
                          cull_back_faces=True)
    finally:
        target.release()
    assert not (above[:, :, 0] == 255).any()
    assert (below[:, :, 0] == 255)[distance < 0.97].all()
