"""What other modules reach through the geometry declaration files: the vertex records, the frame fields
the renderables read, the emitter counters, the crowned orb's derived values and its table-only
operations."""
import math

import numpy as np
import pytest

from quallo.vector3 import Vector3
from tests.cython_snippet import build_module
from tests.scene.geometry.mesh_checks import frame
from tests.unraisable import unraisable_reports
from velk.scene.geometry.crowned_orb_mesh import CrownedOrbMesh, CrownedOrbMeshStore
from velk.scene.geometry.flat_sheet_mesh import FlatSheetMesh
from velk.scene.geometry.graticule_mesh import GraticuleMesh
from velk.scene.geometry.sweep_volume_mesh import SweepVolumeMesh
from velk.scene.geometry.view_pyramid_mesh import ViewPyramidMesh

IMPORTER = """
from quallo.vector3 cimport Vector3
from velk.scene.geometry.crowned_orb_mesh cimport CrownedOrbMesh, CrownedOrbMeshStore, CrownedOrbVertex
from velk.scene.geometry.flat_sheet_mesh cimport FlatSheetMesh, PlaneVertex
from velk.scene.geometry.graticule_mesh cimport GraticuleMesh, GraticuleVertex
from velk.scene.geometry.sweep_volume_mesh cimport SweepVolumeMesh, ConeVertex
from velk.scene.geometry.view_pyramid_mesh cimport ViewPyramidMesh, FrustumVertex

cdef CrownedOrbVertex orb
cdef ConeVertex cone
cdef char* orb_base = <char*>&orb
cdef char* cone_base = <char*>&cone
POSITION_SIZES = [sizeof(ConeVertex), sizeof(FrustumVertex), sizeof(GraticuleVertex), sizeof(PlaneVertex)]
POSITION_OFFSETS = [<char*>&cone._position.hi - cone_base, <char*>&cone._position.lo - cone_base]
ORB_SIZE = sizeof(CrownedOrbVertex)
ORB_OFFSETS = [<char*>&orb._position.hi - orb_base, <char*>&orb._position.lo - orb_base,
               <char*>&orb._normal - orb_base, <char*>&orb._texture_coord - orb_base]

def sheet_frame(FlatSheetMesh mesh):
    return mesh.vertex_array, mesh.vertex_description, mesh.mesh_store, mesh.indexbuffer

def pyramid_frame(ViewPyramidMesh mesh):
    return mesh.vertex_array, mesh.vertex_description, mesh.mesh_store, mesh.indexbuffer

def sweep_frame(SweepVolumeMesh mesh):
    return mesh.vertex_array, mesh.vertex_description, mesh.mesh_store, mesh.indexbuffer

def graticule_frame(GraticuleMesh mesh):
    return mesh.vertex_array, mesh.vertex_description, mesh.mesh_store, mesh.indexbuffer

def orb_frame(CrownedOrbMesh mesh):
    return mesh.vertex_array, mesh.vertex_description, mesh.mesh_store, mesh.indexbuffer

def sheet_counters(FlatSheetMesh mesh):
    return mesh.vertex_count, mesh.index_count

def pyramid_fields(ViewPyramidMesh mesh):
    return (mesh.left, mesh.right, mesh.bottom, mesh.top, mesh.near, mesh.far, mesh.vertex_count,
            mesh.index_count)

def sweep_fields(SweepVolumeMesh mesh):
    return (mesh.az_min, mesh.az_max, mesh.el_min, mesh.el_max, mesh.near_range, mesh.far_range,
            mesh.az_precision, mesh.el_precision, mesh.vertex_count, mesh.index_count, mesh.is_rounded)

def orb_fields(CrownedOrbMesh mesh):
    return (mesh.radius, mesh.ecc, mesh.ecc_squared, mesh.depth, mesh.cap_rows, mesh.last_cap_step,
            mesh.first_grid_row, mesh.cap_fraction, mesh.grid_rows)

def orb_points(CrownedOrbMesh mesh, dict table):
    return (mesh.convert(Vector3(0.0, 0.0, 1.0), table), mesh.add_vector(Vector3(0.5, 0.5, -1.0), table),
            mesh.convert(Vector3(0.0, 0.0, 1.0), table))

def add_orb_record(CrownedOrbMeshStore store, float value):
    cdef CrownedOrbVertex record
    cdef float* floats = <float*>&record
    for i in range(11):
        floats[i] = value + i
    store.add(record)
    return store.get_last_index()
"""


@pytest.fixture(scope="module")
def importer(tmp_path_factory):
    return build_module("geometry_importer", IMPORTER, tmp_path_factory.mktemp("geometry_importer"))


def test_vertex_records_have_the_gpu_layout(importer):
    assert importer.POSITION_SIZES == [24] * 4
    assert importer.POSITION_OFFSETS == [0, 12]
    assert importer.ORB_SIZE == 44
    assert importer.ORB_OFFSETS == [0, 12, 24, 36]


@pytest.mark.parametrize("mesh_class, arguments, reader", [
    (FlatSheetMesh, (), "sheet_frame"),
    (ViewPyramidMesh, (-1, 1, -1, 1, 1, 2), "pyramid_frame"),
    (SweepVolumeMesh, (-1, 1, 0, 1, 1, 2, 2, 2, True), "sweep_frame"),
    (GraticuleMesh, (0.0, 1.0), "graticule_frame"),
    (CrownedOrbMesh, (0.0, 1.0, 1), "orb_frame"),
])
def test_the_frame_fields_read_through_the_layout_are_the_meshes_own(importer, mesh_class, arguments, reader):
    mesh = mesh_class(*arguments)
    fields = getattr(importer, reader)(mesh)
    assert fields == frame(mesh)
    assert fields[2] is mesh.mesh_store and fields[3] is mesh.indexbuffer


def test_emitter_counters_and_stored_arguments(importer):
    sheet = FlatSheetMesh()
    assert importer.sheet_counters(sheet) == (4, 6)
    sheet.add_single(Vector3(), Vector3(), Vector3())
    assert importer.sheet_counters(sheet) == (7, 9)
    assert importer.pyramid_fields(ViewPyramidMesh(-1, 2, -3, 4, 0.5, 6)) == (-1, 2, -3, 4, 0.5, 6, 24, 36)
    sweep = SweepVolumeMesh(-1, 1, 0, 0.5, 1, 2, 3.7, 2, "yes")
    quads = 3 * 2 + 2 * 2 + 3 * 2 * 2
    assert importer.sweep_fields(sweep) == (-1, 1, 0, 0.5, 1, 2, 3, 2, 4 * quads, 6 * quads, True)


@pytest.mark.parametrize("depth, cap_rows, last_cap_step, first_grid_row, grid_rows, cap_fraction", [
    (1, 3, 5 / 9, 1, 2, 0.5), (2, 5, 9 / 25, 2, 4, 0.5), (3, 7, 13 / 49, 3, 8, 0.375),
    (4, 9, 17 / 81, 4, 16, 0.25), (5, 11, 21 / 121, 5, 32, 0.15625), (6, 13, 25 / 169, 6, 64, 0.09375),
])
def test_crowned_orb_derived_values(importer, depth, cap_rows, last_cap_step, first_grid_row, grid_rows,
                                    cap_fraction):
    fields = importer.orb_fields(CrownedOrbMesh(0.5, 7.0, depth))
    assert fields[:5] == (7.0, 0.5, 0.25, depth, cap_rows)
    assert math.isclose(fields[5], last_cap_step, rel_tol=1e-15)
    assert fields[6:] == (first_grid_row, cap_fraction, grid_rows)


def test_table_only_operations_of_the_crowned_orb(importer):
    orb = CrownedOrbMesh(0.0, 1.0, 1)
    count = orb.mesh_store.get_last_index() + 1
    table = {}
    assert importer.orb_points(orb, table) == (count, count + 1, count)
    assert sorted(table.values()) == [count, count + 1]
    store = CrownedOrbMeshStore()
    assert importer.add_orb_record(store, 1.0) == 0
    assert importer.add_orb_record(store, 20.0) == 1
    assert list(store.raw) == [1.0 + i for i in range(11)] + [20.0 + i for i in range(11)]


def test_a_point_found_in_the_table_returns_what_is_stored_there(importer):
    orb = CrownedOrbMesh(0.0, 1.0, 1)
    count = orb.mesh_store.get_last_index() + 1
    # The key of the grid point (0.5, 0.5, -1): the position in doubles, then u and v as 32-bit floats.
    phi = -1.0 * (1.5707963267948966 - (0.5 * 3.141592653589793) / 2.0)
    c, s = math.cos(phi), math.sin(phi)
    key = (math.cos(0.5) * c, math.sin(0.5) * c, s, float(np.float32(0.5 / 6.283185307179586)),
           float(np.float32(0.5 - phi / 3.141592653589793)))
    with unraisable_reports() as reports:
        assert importer.orb_points(orb, {key: "not an index"}) == (count, 0, count)
    assert [(report.operation, report.error_type) for report in reports] == [
        ("velk.scene.geometry.crowned_orb_mesh.CrownedOrbMesh.add_vector", TypeError)]
    assert orb.mesh_store.get_last_index() + 1 == count + 1


def test_a_failing_get_last_index_is_reported_and_counts_as_zero(importer):
    class Broken(CrownedOrbMeshStore):
        def get_last_index(self):
            raise RuntimeError("no count")

    store = Broken()
    with unraisable_reports() as reports:
        assert importer.add_orb_record(store, 1.0) == 0
    assert [(report.operation, report.message) for report in reports] == [
        ("velk.scene.geometry.crowned_orb_mesh.CrownedOrbMeshStore.get_last_index", "no count")]
    assert len(store.raw) == 11
