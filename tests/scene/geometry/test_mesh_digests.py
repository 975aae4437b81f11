"""Every geometry object's GL buffers, and what a Python subclass receives in its overridden operations,
checked byte for byte against digests recorded from a known-good build.

The generators are tuned for speed; these digests hold them to the exact same records, indices and
call sequences. A digest is the SHA-256 of the record bytes and the index bytes as read back from GL,
followed by the trace of the overrides' arguments where there is one.
"""
import hashlib
import math
import struct

import pytest

from tests.scene.geometry.mesh_checks import uploaded
from tests.unraisable import unraisable_reports
from velk.scene.geometry.crowned_orb_mesh import CrownedOrbMesh
from velk.scene.geometry.flat_sheet_mesh import FlatSheetMesh
from velk.scene.geometry.graticule_mesh import GraticuleMesh
from velk.scene.geometry.sweep_volume_mesh import SweepVolumeMesh
from velk.scene.geometry.view_pyramid_mesh import ViewPyramidMesh

WGS84_ECC = 0.081819190842622
PI = math.pi


def packed(*values):
    """Exact bytes of numbers: doubles for floats, 64-bit integers for ints."""
    return b"".join(struct.pack("<q", v) if isinstance(v, int) else struct.pack("<d", v) for v in values)


def vector(v):
    return packed(v.x, v.y, v.z)


class TracedOrb(CrownedOrbMesh):
    """Records every split call: both edge points, the depth and the whole table as the override sees
    it then, so the table's contents and insertion order at each call are part of the digest."""

    def split(self, v1, v2, depth, vertex_data):
        self.trace.append(vector(v1) + vector(v2) + packed(depth, len(vertex_data)))
        self.trace.append(packed(*[x for key, index in vertex_data.items() for x in key + (index,)]))
        super().split(v1, v2, depth, vertex_data)


class TracedSweep(SweepVolumeMesh):
    def add_vertices(self, v0, v1, v2, v3):
        self.trace.append(b"q" + vector(v0) + vector(v1) + vector(v2) + vector(v3))
        super().add_vertices(v0, v1, v2, v3)

    def add_single(self, v0, v1, v2):
        self.trace.append(b"t" + vector(v0) + vector(v1) + vector(v2))
        super().add_single(v0, v1, v2)


class TracedPyramid(ViewPyramidMesh):
    def add_vertices(self, v0, v1, v2, v3):
        self.trace.append(b"q" + vector(v0) + vector(v1) + vector(v2) + vector(v3))
        super().add_vertices(v0, v1, v2, v3)


def traced(cls, *arguments):
    """Construct a subclass whose overrides append to `cls.trace` while the constructor runs."""
    cls.trace = []
    try:
        mesh = cls(*arguments)
        return mesh, cls.trace
    finally:
        del cls.trace


def digest(mesh, trace=()):
    records, indices = uploaded(mesh)
    hasher = hashlib.sha256()
    for part in (records, indices, *trace):
        hasher.update(struct.pack("<q", len(part)))
        hasher.update(part)
    return hasher.hexdigest()[:32]


SWEEPS = {
    "rounded": (-1.2, 1.9, -0.3, 1.1, 5.0, 1200.0, 64, 32, True),
    "flat": (-1.2, 1.9, -0.3, 1.1, 5.0, 1200.0, 64, 32, False),
    "rounded full turn to the zenith": (0.0, 2 * PI, 0.0, PI / 2, 0.0, 10.0, 8, 4, True),
    "flat full turn to the zenith": (0.0, 2 * PI, 0.0, PI / 2, 0.0, 10.0, 8, 4, False),
    "flat fan": (0.0, PI / 2, 0.2, PI / 2, 1.0, 10.0, 4, 3, False),
    "reversed limits": (1.0, -1.0, 0.8, -0.4, 9.0, 2.0, 7, 5, True),
    "no azimuth steps": (-1.0, 1.0, 0.0, 0.5, 1.0, 2.0, 0, 3, True),
    "no elevation steps": (-1.0, 1.0, 0.0, 0.5, 1.0, 2.0, 3, 0, True),
    "negative steps": (-1.0, 1.0, 0.0, 0.5, 1.0, 2.0, -3, 2, True),
}

CASES = {
    "graticule wgs84": lambda: GraticuleMesh(WGS84_ECC, 6378.137),
    "graticule sphere": lambda: GraticuleMesh(0.0, 1.0),
    "graticule beyond ecc 1": lambda: GraticuleMesh(1.5, 1.0),
    "graticule second lattice": lambda: second_lattice(),
    **{"crowned orb depth %d" % depth: lambda depth=depth: CrownedOrbMesh(WGS84_ECC, 6378.137, depth)
       for depth in range(7)},
    "crowned orb air shell": lambda: CrownedOrbMesh(WGS84_ECC, 6537.590424999999, 6),
    "crowned orb star map": lambda: CrownedOrbMesh(0.0, 100.0, 4),
    "crowned orb ecc 1": lambda: CrownedOrbMesh(1.0, 1.0, 3),
    "crowned orb ecc 1.5": lambda: CrownedOrbMesh(1.5, 2.0, 3),
    **{"crowned orb subclass depth %d" % depth: lambda depth=depth: traced(TracedOrb, WGS84_ECC, 6537.59, depth)
       for depth in (1, 3, 5)},
    **{"sweep %s" % name: lambda arguments=arguments: SweepVolumeMesh(*arguments)
       for name, arguments in SWEEPS.items()},
    **{"sweep subclass %s" % name: lambda arguments=arguments: traced(TracedSweep, *arguments)
       for name, arguments in SWEEPS.items()},
    "view pyramid": lambda: ViewPyramidMesh(-1.0, 1.5, -0.5, 2.0, 0.1, 100.0),
    "view pyramid subclass": lambda: traced(TracedPyramid, -1.0, 1.5, -0.5, 2.0, 0.1, 100.0),
    "flat sheet": lambda: FlatSheetMesh(),
}


def second_lattice():
    mesh = GraticuleMesh(WGS84_ECC, 6378.137)
    mesh.create_geometry(0.3, 2.0)
    mesh.mesh_store.buffer_data()
    mesh.indexbuffer.buffer_data()
    return mesh


@pytest.mark.parametrize("name", list(CASES))
def test_meshes_match_their_recorded_digests(name):
    with unraisable_reports() as reports:
        made = CASES[name]()
    mesh, trace = made if isinstance(made, tuple) else (made, [])
    assert trace or "subclass" not in name
    # The errors printed and swallowed on the way, in order, belong to the behaviour too.
    trace = trace + [("%s %s %s" % report).encode() for report in reports]
    assert digest(mesh, trace) == DIGESTS[name]


DIGESTS = {
    "graticule wgs84": "0bcd0104cedcb6941319607843cd04c7",
    "graticule sphere": "0327c5c21b7a5858dbab0666a91e63d7",
    "graticule beyond ecc 1": "d84e39fd184feafc076a6f6b25e88376",
    "graticule second lattice": "8dbb59bcb5f30ed1f9034cbf9dfa1633",
    "crowned orb depth 0": "13d1fdfdf6fb7f6d6110a546bf634f8e",
    "crowned orb depth 1": "f5d7b89574fd2b08f5e1b4432aad7a41",
    "crowned orb depth 2": "0843a5c05a210879541659eb2e860f17",
    "crowned orb depth 3": "e22e202a9c7478e82b73d436f11a3279",
    "crowned orb depth 4": "94afdeb76b3ece85fdadca591291ea5b",
    "crowned orb depth 5": "03745ac264d122e71a0fc4b9b4e5a3eb",
    "crowned orb depth 6": "13ffcfc87f266ec1ae76f86764a80375",
    "crowned orb air shell": "463ea63753fe1a4ce6bbc6604b25dcd8",
    "crowned orb star map": "9be4dcbe576bd3b7836f69ce6eeb49cf",
    "crowned orb ecc 1": "480b5bb0df29bda09454de78945a2afe",
    "crowned orb ecc 1.5": "2ab54fcaaed17803d30e9578bb6cf2af",
    "crowned orb subclass depth 1": "3ff418703af94ee0f5c89efe7b12593a",
    "crowned orb subclass depth 3": "793065167aba7f0cfd91eed29ef45ec2",
    "crowned orb subclass depth 5": "3691f1246283ed49249dad4f92779586",
    "sweep rounded": "b6c5600747be51d3116b6e28c57c00cf",
    "sweep flat": "e900c81bd42f4f6c68936dbac302cedf",
    "sweep rounded full turn to the zenith": "b387be32214ba06f30347494e8c83d2c",
    "sweep flat full turn to the zenith": "5eec0d60dd6c6e818f80951de7b94ad9",
    "sweep flat fan": "a0c52b445798ce90986bada8685640ec",
    "sweep reversed limits": "72b48c669f00e8c369476b0b90fb6f8a",
    "sweep no azimuth steps": "f00ca218928f54b1f57981a1bff8d06f",
    "sweep no elevation steps": "0aaa6a5a36f9d9d3a23d6e24dbfe3184",
    "sweep negative steps": "27796999c22d345bb712e454c9131be9",
    "sweep subclass rounded": "899e2ed35f99ac9f40e44da88bfdd3f1",
    "sweep subclass flat": "217d47a553b318d1852e33705cfe7835",
    "sweep subclass rounded full turn to the zenith": "dbaf4c7c6ee71bccd339b13c98efb7b5",
    "sweep subclass flat full turn to the zenith": "6007f36d00d0c0b3dd476dade1634cd6",
    "sweep subclass flat fan": "194ed044e9d8ac004694589c6b5bd242",
    "sweep subclass reversed limits": "c5b11a15b3d0d63c0a4d4e3c6833e89a",
    "sweep subclass no azimuth steps": "a683c75a21e1ef21de3c804f5e89629b",
    "sweep subclass no elevation steps": "7a31ffe52f9bbc715c737ebf8a62bc64",
    "sweep subclass negative steps": "c28862bbee3bbf620727e814cca2ad87",
    "view pyramid": "fb838c32848d2c3dcdb251d437e7d087",
    "view pyramid subclass": "2f66b6d73f4eb0c4653b80d34f3b2a71",
    "flat sheet": "ce5285e6246968ad9d16e5c33f4f024a",
}
