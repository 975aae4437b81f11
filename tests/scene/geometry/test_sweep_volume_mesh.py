import math
import sys

import numpy as np
import pytest

from tests.gl_drawing import RenderTarget, draw_mesh
from tests.scene.geometry.mesh_checks import (held, ortho, positions, triangle_normals, triangles, uploaded,
                                              vertex_array_of)
from tests.unraisable import unraisable_reports
from quallo.vector3 import Vector3
from quallo.vector4f import Vector4f
from velk.scene.geometry.sweep_volume_mesh import ConeMeshStore, SweepVolumeMesh
from velk.scene.renderable.sweep_volume import SweepVolume

PI = math.pi
MODULE = "velk.scene.geometry.sweep_volume_mesh.SweepVolumeMesh."


def faces(mesh):
    """(quads, triangles) read back from the index list: a quad appends n, n+1, n+2, n+1, n+3, n+2 and
    four records, a triangle n, n+1, n+2 and three."""
    indices, quads, tris, position, records = mesh.indexbuffer.indices, 0, 0, 0, 0
    while position < len(indices):
        n = indices[position]
        assert n == records
        if indices[position:position + 6] == [n, n + 1, n + 2, n + 1, n + 3, n + 2]:
            quads, position, records = quads + 1, position + 6, records + 4
        else:
            assert indices[position:position + 3] == [n, n + 1, n + 2]
            tris, position, records = tris + 1, position + 3, records + 3
    assert records == len(mesh.mesh_store.vertices)
    return quads, tris


def expected_faces(az_min, az_max, el_min, el_max, near, far, a, e, rounded):
    """The face counts the mesh is documented to have (for a >= 1, and e >= 1 when rounded)."""
    top = 1 if PI / 2 - el_max > 1e-7 else 0
    walls = 1 if 2 * PI - (az_max - az_min) >= 1e-7 else 0
    near_cap = 1 if near >= 1e-7 else 0
    fan = 1 if PI / 2 - el_max < 1e-7 else 0
    if rounded:
        return a * (1 + top) + 2 * e * walls + a * e * (1 + near_cap), 0
    return a * (1 + top) + 2 * walls + (1 - fan) * a * (1 + near_cap), fan * a * (1 + near_cap)


@pytest.mark.parametrize("arguments, quads, tris", [
    ((-PI / 4, PI / 4, 0.0, PI / 4, 1.0, 10.0, 4, 3, True), 38, 0),
    ((-PI / 4, PI / 4, 0.0, PI / 4, 1.0, 10.0, 4, 3, False), 18, 0),
    ((0.0, 2 * PI, 0.0, PI / 2, 0.0, 10.0, 8, 4, True), 40, 0),
    ((0.0, 2 * PI, 0.0, PI / 2, 0.0, 10.0, 8, 4, False), 8, 8),
    ((0.0, PI / 2, 0.2, PI / 2, 1.0, 10.0, 4, 7, False), 6, 8),
    ((0.0, 6.283185307179586, -0.3, 0.4, 2.0, 3.0, 5, 2, True), 5 * 2 + 5 * 2 * 2, 0),
    ((0.0, 2 * PI - 2e-7, -0.3, 0.4, 2.0, 3.0, 5, 2, True), 5 * 2 + 2 * 2 + 5 * 2 * 2, 0),
    ((1.0, -1.0, 0.4, -0.3, 5.0, 2.0, 3, 2, True), 3 * 2 + 2 * 2 + 3 * 2 * 2, 0),
    ((0.1, 0.9, -0.2, 0.6, -1.0, 4.0, 6, 5, True), 6 * 2 + 2 * 5 + 6 * 5, 0),
    ((0.1, 0.9, -0.2, 0.6, 0.0, 4.0, 6, 5, False), 6 * 2 + 2 + 6, 0),
])
def test_face_counts_follow_the_limits(arguments, quads, tris):
    mesh = SweepVolumeMesh(*arguments)
    assert isinstance(mesh.mesh_store, ConeMeshStore)
    assert faces(mesh) == (quads, tris) == expected_faces(*arguments)
    assert len(mesh.mesh_store.vertices) == 4 * quads + 3 * tris
    assert len(mesh.indexbuffer) == 6 * quads + 3 * tris
    assert uploaded(mesh) == held(mesh)


def test_keywords_and_number_conversions():
    by_keyword = SweepVolumeMesh(az_min=-1, az_max=1, el_min=0, el_max=1, near_range=1, far_range=2,
                                 az_precision=3.9, el_precision=True, is_rounded=[0])
    assert held(by_keyword) == held(SweepVolumeMesh(-1.0, 1.0, 0.0, 1.0, 1.0, 2.0, 3, 1, True))
    with pytest.raises(TypeError):
        SweepVolumeMesh(-1, 1, 0, 1, 1, 2, 3, 1)
    with pytest.raises(TypeError, match="an integer is required"):
        SweepVolumeMesh(-1, 1, 0, 1, 1, 2, "3", 1, True)
    with pytest.raises(OverflowError):
        SweepVolumeMesh(-1, 1, 0, 1, 1, 2, 2 ** 31, 1, True)


@pytest.mark.parametrize("arguments, vertices", [
    ((-1.0, 1.0, 0.0, 0.5, 1.0, 2.0, 2 ** 31 - 1, 3, True), 4 * (2 ** 31 - 1) * (2 + 2 * 3) + 4 * 2 * 3),
    ((-1.0, 1.0, 0.0, 0.5, 1.0, 2.0, 3, 2 ** 31 - 1, True), 4 * (3 * 2 + (2 ** 31 - 1) * (2 + 2 * 3))),
    ((-1.0, 1.0, 0.0, 0.5, 1.0, 2.0, 5000, 5000, True), 4 * (5000 * 2 + 2 * 5000 + 5000 * 5000 * 2)),
    # Just past the limit: a full turn to the zenith from the origin, one quad per step and cell.
    ((0.0, 2 * PI, 0.0, PI / 2, 0.0, 1.0, 4096, 1024, True), 4 * (4096 + 4096 * 1024)),
    ((-1.0, 1.0, 0.0, 0.5, 1.0, 2.0, 2 ** 31 - 1, 3, False), 4 * ((2 ** 31 - 1) * 4 + 2)),
    # Two steps near the 32-bit limit make more vertices than a 64-bit count holds.
    ((0.0, 1.0, 0.0, 2.0, 10.0, 100.0, 2 ** 31 - 1, 2 ** 31 - 1, True),
     4 * ((2 ** 31 - 1) + 2 * (2 ** 31 - 1) + (2 ** 31 - 1) ** 2 * 2)),
    ((0.0, 2 * PI, 0.0, PI / 2, 0.0, 1.0, 2 ** 31 - 1, 2 ** 31 - 1, True), 4 * ((2 ** 31 - 1) + (2 ** 31 - 1) ** 2)),
    ((0.0, 1.0, 0.0, 2.0, 10.0, 100.0, 100000, 100000, True), 4 * (100000 + 2 * 100000 + 100000 ** 2 * 2)),
    ((0.0, 1.0, 0.0, 2.0, 10.0, 100.0, -5, 2 ** 31 - 1, True), 4 * 2 * (2 ** 31 - 1)),
    ((0.0, 1.0, 0.0, PI / 2, 10.0, 100.0, 2 ** 31 - 1, 2 ** 31 - 1, False), 4 * (2 ** 31 - 1 + 2) + 3 * 2 * (2 ** 31 - 1)),
])
def test_precisions_past_the_vertex_limit_are_refused_at_once(arguments, vertices):
    with pytest.raises(ValueError) as raised:
        SweepVolumeMesh(*arguments)
    assert str(raised.value) == ("%d azimuth and %d elevation steps make %d vertices, more than the 16777216 "
                                 "a sweep volume may hold" % (arguments[6], arguments[7], vertices))


@pytest.mark.parametrize("make", [SweepVolumeMesh, lambda *limits: SweepVolume(*limits, Vector4f(1.0, 1.0, 1.0, 1.0))])
def test_the_largest_precisions_are_refused_before_anything_is_built(make):
    with unraisable_reports() as reports:
        with pytest.raises(ValueError, match="2147483647 azimuth and 2147483647 elevation steps make "
                                             "36893488138829168636 vertices, more than the 16777216"):
            make(0.0, 1.0, 0.0, 2.0, 10.0, 100.0, 2 ** 31 - 1, 2 ** 31 - 1, True)
    assert reports == []


def test_the_vertex_limit_counts_only_the_faces_the_mode_builds():
    # The flat mode has no elevation steps, so any elevation precision is fine.
    assert faces(SweepVolumeMesh(-1.0, 1.0, 0.0, 0.5, 1.0, 2.0, 3, 2 ** 31 - 1, False)) == (3 * 2 + 2 + 3 * 2, 0)


def test_class_documentation():
    assert SweepVolumeMesh.__doc__ == (" Geometry for a cone defined by azimuth, elevation, and range limits.\n"
                                       "        Cone can be capped or rounded.\n    ")


@pytest.mark.parametrize("rounded, az_precision, el_precision, reported, quads", [
    (True, 0, 3, ["build_x_faces", "build_z_faces"], 6),
    (False, 0, 3, ["build_x_flat_faces", "build_z_flat_faces"], 2),
    (True, 4, 0, ["build_y_faces", "build_z_faces"], 8),
    (False, 4, 0, [], 8 + 2 + 8),
    (True, -2, 3, [], 6),
    (True, 4, -1, [], 8),
])
def test_a_zero_precision_is_reported_by_each_builder_that_divides_by_it(rounded, az_precision, el_precision,
                                                                          reported, quads):
    with unraisable_reports() as reports:
        mesh = SweepVolumeMesh(-PI / 4, PI / 4, 0.0, PI / 4, 1.0, 10.0, az_precision, el_precision, rounded)
    assert reports == [(MODULE + name, ZeroDivisionError, "float division") for name in reported]
    assert faces(mesh) == (quads, 0)
    assert uploaded(mesh) == held(mesh)


def test_the_zenith_limit_falls_between_neighbouring_elevations():
    # No double lies exactly 1e-7 below pi/2; these two straddle that limit.
    below = PI / 2 - 1e-7
    above = math.nextafter(below, PI)
    assert PI / 2 - below > 1e-7 > PI / 2 - above
    assert faces(SweepVolumeMesh(0.0, 1.0, 0.0, below, 1.0, 2.0, 3, 2, False)) == (3 * 2 + 2 + 3 * 2, 0)
    assert faces(SweepVolumeMesh(0.0, 1.0, 0.0, above, 1.0, 2.0, 3, 2, False)) == (3 + 2, 3 * 2)
    assert faces(SweepVolumeMesh(0.0, 1.0, 0.0, below, 1.0, 2.0, 3, 2, True)) == (3 * 2 + 4 + 12, 0)
    assert faces(SweepVolumeMesh(0.0, 1.0, 0.0, above, 1.0, 2.0, 3, 2, True)) == (3 + 4 + 12, 0)


def test_flat_points_lie_at_the_height_of_the_top_rim():
    mesh = SweepVolumeMesh(-PI / 4, PI / 4, 0.0, PI / 4, 1.0, 10.0, 4, 3, False)
    points = positions(mesh.mesh_store)
    a, rim = -PI / 4, math.sin(PI / 4)
    # The el_min strip at the first azimuth runs from near to far at the rim's height, not along el 0.
    np.testing.assert_allclose(points[0], [-math.cos(a), rim, math.sin(a)], rtol=1e-7)
    np.testing.assert_allclose(points[1], points[0] * 10.0, rtol=1e-7)
    assert np.isclose(points[:, 1:2], [rim * 1.0, rim * 10.0], rtol=1e-7).any(axis=1).all()


def test_flat_apex_triangles_meet_on_the_y_axis_at_their_range():
    mesh = SweepVolumeMesh(0.0, PI / 2, 0.2, PI / 2, 1.0, 10.0, 4, 1, False)
    points = positions(mesh.mesh_store)
    apexes = points[6 * 4 + 1::3]
    assert len(apexes) == 8
    np.testing.assert_allclose(apexes, [(0.0, r, 0.0) for _ in range(4) for r in (1.0, 10.0)], atol=1e-6)


def sweep_point(rounded, azimuth, elevation, range_, el_max):
    height = math.sin(elevation) if rounded else math.sin(el_max)
    return np.array([-(math.cos(elevation) * math.cos(azimuth)) * range_, height * range_,
                     math.cos(elevation) * math.sin(azimuth) * range_])


def sweep_parameters(rounded, corners, el_max):
    """Azimuth, elevation (its magnitude in the flat mode) and range of points of the mesh."""
    x, y, z = corners.T
    azimuth = np.arctan2(z, -x)
    if rounded:
        range_ = np.linalg.norm(corners, axis=1)
        return azimuth, np.arcsin(y / range_), range_
    range_ = y / math.sin(el_max)
    return azimuth, np.arccos(np.clip(np.hypot(x, z) / range_, -1, 1)), range_


@pytest.mark.parametrize("limits, rounded, outside_faces", [
    ((-PI / 4, PI / 4, 0.0, PI / 4, 1.0, 10.0, 4, 3), True, {"el_max", "az_min", "near"}),
    ((0.3, 1.4, -0.5, 0.3, 2.0, 3.0, 3, 2), True, {"el_max", "az_min", "near"}),
    ((-PI / 4, PI / 4, 0.1, PI / 4, 1.0, 10.0, 4, 3), False, {"el_max", "az_min", "near"}),
    # (cos el_min - cos el_max) * sin el_max < 0: every face turns the other way.
    ((0.3, 1.4, -0.6, 0.2, 2.0, 3.0, 3, 2), False, {"el_min", "az_max", "far"}),
    # Reversing the azimuth, the range or (rounded) the elevation limits reverses every face.
    ((PI / 4, -PI / 4, 0.0, PI / 4, 1.0, 10.0, 4, 3), True, {"el_min", "az_max", "far"}),
    ((-PI / 4, PI / 4, 0.0, PI / 4, 10.0, 1.0, 4, 3), True, {"el_min", "az_max", "far"}),
    ((-PI / 4, PI / 4, 0.1, PI / 4, 10.0, 1.0, 4, 3), False, {"el_min", "az_max", "far"}),
    ((0.3, 1.4, 0.3, -0.5, 2.0, 3.0, 3, 2), True, {"el_min", "az_max", "far"}),
])
def test_faces_turn_as_documented(limits, rounded, outside_faces):
    az_min, az_max, el_min, el_max, near, far, _, _ = limits
    mesh = SweepVolumeMesh(*limits, rounded)
    points = positions(mesh.mesh_store)
    tris = triangles(mesh)
    normals = triangle_normals(points, tris)
    kinds = set()
    for quad in range(len(points) // 4):
        corners = points[4 * quad:4 * quad + 4]
        azimuth, elevation, range_ = sweep_parameters(rounded, corners, el_max)
        a, e, r = azimuth.mean(), elevation.mean(), range_.mean()
        # Each face keeps one parameter at a limit; the volume lies towards the other limit.
        if np.ptp(elevation) < 1e-9:
            at_el_min = abs(e - (el_min if rounded else abs(el_min))) < 1e-9
            this, other = (el_min, el_max) if at_el_min else (el_max, el_min)
            kind = "el_min" if this == el_min else "el_max"
            inward = sweep_point(rounded, a, other, r, el_max) - sweep_point(rounded, a, this, r, el_max)
        elif np.ptp(azimuth) < 1e-9:
            this, other = (az_min, az_max) if abs(a - az_min) < 1e-9 else (az_max, az_min)
            kind = "az_min" if this == az_min else "az_max"
            inward = sweep_point(rounded, other, e, r, el_max) - sweep_point(rounded, this, e, r, el_max)
        else:
            assert np.ptp(range_) < 1e-6
            this, other = (near, far) if abs(r - near) < 1e-6 else (far, near)
            kind = "near" if this == near else "far"
            inward = sweep_point(rounded, a, e, other, el_max) - sweep_point(rounded, a, e, this, el_max)
        kinds.add(kind)
        # Counter-clockwise seen from outside: the normal points away from the volume.
        signs = np.sign(normals[2 * quad:2 * quad + 2] @ inward)
        assert (signs == (-1 if kind in outside_faces else 1)).all(), kind
    assert kinds == {"el_min", "el_max", "az_min", "az_max", "near", "far"}


def test_a_builder_called_later_appends_its_faces_again_without_uploading():
    mesh = SweepVolumeMesh(-1.0, 1.0, 0.0, 0.5, 1.0, 2.0, 3, 2, True)
    records, indices = held(mesh)
    mesh.build_y_faces()
    mesh.build_z_flat_faces()
    assert len(mesh.indexbuffer) == len(indices) // 4 + 6 * (2 * 2 + 3 * 2)
    assert held(mesh)[0][:len(records)] == records
    assert uploaded(mesh) == (records, indices)


def test_overridden_builders_replace_the_faces_they_build():
    class WithoutCaps(SweepVolumeMesh):
        def build_z_faces(self):
            pass

    mesh = WithoutCaps(-1.0, 1.0, 0.0, 0.5, 1.0, 2.0, 3, 2, True)
    assert faces(mesh) == (3 * 2 + 2 * 2, 0)


@pytest.mark.parametrize("rounded, el_max, good_faces, builders", [
    (True, PI / 4, 0, ["x", "y", "z"]),
    (True, PI / 4, 5, ["x", "y", "z"]),       # the strips (8 quads) end at the sixth face
    (True, PI / 4, 8 + 6, ["z"]),            # strips and walls made, the caps end at their first
    (False, PI / 4, 0, ["x", "y", "z"]),
    (False, PI / 4, 9, ["y", "z"]),           # strips made; the walls end at their second quad
    (False, PI / 2, 4 + 2, ["z"]),            # strips and walls made, the apex triangles end at once
])
def test_a_failing_step_ends_its_builder_with_one_report(rounded, el_max, good_faces, builders):
    calls = []

    class RunsOutOfRoom(SweepVolumeMesh):
        def step(self, emit, corners):
            calls.append(len(corners))
            if len(calls) > good_faces:
                raise MemoryError("no room for face %d" % len(calls))
            emit(*corners)

        def add_vertices(self, *corners):
            self.step(super().add_vertices, corners)

        def add_single(self, *corners):
            self.step(super().add_single, corners)

    with unraisable_reports() as reports:
        mesh = RunsOutOfRoom(-PI / 4, PI / 4, 0.0, el_max, 1.0, 10.0, 4, 3, rounded)
    # One failing step per builder that met one, each reported once under the emitter that failed.
    assert len(calls) == good_faces + len(builders)
    emitters = ["add_single" if size == 3 else "add_vertices" for size in calls[good_faces:]]
    assert reports == [(MODULE + emitter, MemoryError, "no room for face %d" % (good_faces + k + 1))
                       for k, emitter in enumerate(emitters)]
    quads, tris = faces(mesh)
    assert quads + tris == good_faces
    assert uploaded(mesh) == held(mesh)
    # A builder called later meets the same failure once more, and only once.
    with unraisable_reports() as reports:
        mesh.build_z_faces() if rounded else mesh.build_z_flat_faces()
    assert len(reports) == 1 and faces(mesh) == (quads, tris)


class FailsWhenDropped:
    def __del__(self):
        raise KeyError("an unrelated finaliser")


def test_a_build_leaves_the_hosts_hook_to_the_host():
    """Reports from elsewhere during a build reach the host's hook and do not stop the builder, and a hook
    the host puts in place during a step is the one in place afterwards."""
    hooks, chained = [], []

    class Busy(SweepVolumeMesh):
        def add_vertices(self, *corners):
            hooks.append(sys.unraisablehook)
            if len(hooks) == 3:
                FailsWhenDropped()
            if len(hooks) == 5:
                sys.unraisablehook = chained.append
            super().add_vertices(*corners)

    arguments = (-PI / 4, PI / 4, 0.0, PI / 4, 1.0, 10.0, 4, 3, True)
    with unraisable_reports() as reports:
        host = sys.unraisablehook
        mesh = Busy(*arguments)
        assert sys.unraisablehook == chained.append
    assert hooks[:5] == [host] * 5 and hooks[5:] == [chained.append] * (len(hooks) - 5)
    assert [(report.error_type, report.message) for report in reports] == [(KeyError, "'an unrelated finaliser'")]
    assert chained == []
    assert faces(mesh) == faces(SweepVolumeMesh(*arguments))


def test_the_volume_covers_its_projection():
    # Seen down the y axis a rounded sweep of azimuth -pi/4..pi/4 and ranges 1..10 is a ring sector.
    mesh = SweepVolumeMesh(-PI / 4, PI / 4, 0.0, PI / 4, 1.0, 10.0, 16, 4, True)
    down_y = np.array([[1, 0, 0, 0], [0, 0, 1, 0], [0, 1, 0, 0], [0, 0, 0, 1]], dtype=np.float64)
    target = RenderTarget(64, 64)
    try:
        pixels = draw_mesh(vertex_array_of(mesh), len(mesh.indexbuffer), ortho(0.1) @ down_y, target)
    finally:
        target.release()
    lit = pixels[:, :, 0] == 255
    rows, columns = np.mgrid[0:64, 0:64]
    x, z = (columns + 0.5 - 32) / 3.2, (rows + 0.5 - 32) / 3.2
    distance, azimuth = np.hypot(x, z), np.arctan2(z, -x)
    inside = (distance > 1.2) & (distance < 9.5) & (np.abs(azimuth) < PI / 4 - 0.05)
    outside = (distance > 10.3) | (np.abs(azimuth) > PI / 4 + 0.05) | (distance < 0.7 * math.cos(PI / 4))
    assert inside.any() and lit[inside].all()
    assert not lit[outside].any()
