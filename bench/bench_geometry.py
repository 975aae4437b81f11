"""Construction time of the geometry objects beside a plain C++ generator of the same mesh, and for
the graticule and the crowned orb beside a numpy version (bench/numpy_meshes.py).

Before timing, each case checks that the floor makes exactly the records and indices velk makes, and
that the numpy version makes as many.
"""
import gc
import time
from array import array

from bench import floor_meshes, numpy_meshes
from velk.scene.geometry.crowned_orb_mesh import CrownedOrbMesh
from velk.scene.geometry.graticule_mesh import GraticuleMesh
from velk.scene.geometry.sweep_volume_mesh import SweepVolumeMesh

WGS84_ECC = 0.081819190842622
SWEEP = (-1.2, 1.9, -0.3, 1.1, 5.0, 1200.0, 64, 32)


class SubclassedOrb(CrownedOrbMesh):
    """Any subclass shares vertices through the Python dict its overrides could see."""

CASES = [
    ("GraticuleMesh(0.0818, 6378.137)", lambda: GraticuleMesh(WGS84_ECC, 6378.137),
     lambda: floor_meshes.graticule_mesh(WGS84_ECC, 6378.137),
     lambda: floor_meshes.graticule_output(WGS84_ECC, 6378.137),
     lambda: numpy_meshes.graticule_mesh(WGS84_ECC, 6378.137),
     lambda: numpy_meshes.graticule_arrays(WGS84_ECC, 6378.137)),
    ("CrownedOrbMesh(0.0818, 6537.59, 6)", lambda: CrownedOrbMesh(WGS84_ECC, 6537.59, 6),
     lambda: floor_meshes.crowned_orb_mesh(WGS84_ECC, 6537.59, 6),
     lambda: floor_meshes.crowned_orb_output(WGS84_ECC, 6537.59, 6),
     lambda: numpy_meshes.crowned_orb_mesh(WGS84_ECC, 6537.59, 6),
     lambda: numpy_meshes.crowned_orb_arrays(WGS84_ECC, 6537.59, 6)),
    ("CrownedOrbMesh subclass (dict table), depth 6", lambda: SubclassedOrb(WGS84_ECC, 6537.59, 6),
     lambda: floor_meshes.crowned_orb_mesh(WGS84_ECC, 6537.59, 6),
     lambda: floor_meshes.crowned_orb_output(WGS84_ECC, 6537.59, 6)),
    ("SweepVolumeMesh rounded, 64 x 32 steps", lambda: SweepVolumeMesh(*SWEEP, True),
     lambda: floor_meshes.rounded_sweep_volume_mesh(*SWEEP),
     lambda: floor_meshes.rounded_sweep_volume_output(*SWEEP)),
]


def best_time(build, repeats):
    best = float("inf")
    for _ in range(repeats):
        gc.collect()
        start = time.perf_counter()
        result = build()
        best = min(best, time.perf_counter() - start)
        del result
    return best


def check_same_mesh(name, mesh, floor_output):
    records, indices = floor_output
    if bytes(mesh.mesh_store.raw) != records or array("I", mesh.indexbuffer.indices).tobytes() != indices:
        raise AssertionError("the floor of %s does not make the same records and indices" % name)


def check_numpy_counts(name, mesh, numpy_output):
    records, indices = numpy_output
    if records.nbytes != len(mesh.mesh_store.raw) * 4 or len(indices) != len(mesh.indexbuffer):
        raise AssertionError("the numpy version of %s does not make as many records and indices" % name)


def run(repeats):
    for name, build, floor_build, floor_output, *numpy_version in CASES:
        mesh = build()
        check_same_mesh(name, mesh, floor_output())
        timings = [best_time(build, repeats), best_time(floor_build, repeats)]
        if numpy_version:
            numpy_build, numpy_output = numpy_version
            check_numpy_counts(name, mesh, numpy_output())
            timings.append(best_time(numpy_build, repeats))
        yield (name, *timings)
