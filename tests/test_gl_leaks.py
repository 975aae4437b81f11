"""Each class that owns GL objects, made and dropped a few thousand times: every GL object it made is
gone again and resident memory stays flat.

With GL name reuse forced (see conftest), GL hands out the lowest free name: a name probed after the
cycles that is above the one probed before means objects were left alive (see left_alive). Memory is
measured after a warm-up, so that caches and the allocator's first growth are not counted.
"""
import ctypes
import gc
import os

import pytest
from OpenGL import GL

from quallo.vector4f import Vector4f

LIBC = ctypes.CDLL("libc.so.6")
# AddressSanitizer keeps freed memory in quarantine to catch later use of it: resident memory then grows
# by design, and only the GL names tell (tools/run asan).
UNDER_ASAN = "libasan" in os.environ.get("LD_PRELOAD", "")
CYCLES = 2000
WARM_UP = 200
# Resident memory may grow by a few pages, and by this much per cycle: allocator pages that stay mapped,
# not objects (what these classes hold per object is larger, and what they hold in GL shows in the names).
RSS_PAGES = 64 << 10
RSS_PER_CYCLE = 512
# GL may hold a deleted name back for a moment.
NAME_SLACK = 2


def make(expression):
    namespace = {"Vector4f": Vector4f, "GL": GL}
    exec(IMPORTS, namespace)
    return lambda: eval(expression, namespace)


IMPORTS = """
from velk.opengl.buffers.frame_buffer import FrameBuffer
from velk.opengl.buffers.index_buffer import IntIndexBuffer
from velk.opengl.buffers.mesh_store import MeshStore
from velk.opengl.buffers.offscreen_target import OffscreenTarget
from velk.opengl.buffers.param_store import ParamStore
from velk.opengl.buffers.readback_store import ReadbackStore
from velk.opengl.buffers.texture import Texture2D, TextureArray2D
from velk.opengl.buffers.vertex_array import VertexArray, VertexAttribute, VertexDescription
from velk.opengl.buffers.vertex_types import PosMeshStore
from velk.opengl.context import Context
from velk.opengl.stage_setup import StageSetup
from velk.opengl.texture_unit import TextureSampler
from velk.scene.geometry.crowned_orb_mesh import CrownedOrbMesh
from velk.scene.geometry.graticule_mesh import GraticuleMesh
from velk.scene.geometry.sweep_volume_mesh import SweepVolumeMesh
from velk.scene.geometry.view_pyramid_mesh import ViewPyramidMesh
from velk.scene.display.cover_card import CoverCard
from velk.scene.display.overlay_card import OverlayCard
from velk.scene.lines.ring_trace_store import CyclicLine
from velk.scene.lines.timed_trace_set import TimedTraceSet
from velk.scene.renderable.crowned_orb import CrownedOrb
from velk.scene.renderable.graticule import Graticule
from velk.scene.renderable.icosahedron import Icosahedron
from velk.scene.renderable.sweep_volume import SweepVolume
from velk.scene.renderable.air_shell import AirShell
from velk.scene.renderable.stars import Stars
from velk.scene.sprites.billboard_list import BillboardList
from velk.scene.sprites.typeface_sheet import TypefaceSheet
from velk.scene.ui.pane_arranger import PaneArranger
from velk import resource


def typeface_sheet():
    sheet = TypefaceSheet()
    sheet.load_file(resource.get_path("fonts\\\\dejavu_sans.fnt"))
    return sheet


def framebuffer():
    frame_buffer = FrameBuffer(4, 4)
    frame_buffer.setup()
    frame_buffer.add_color_attachment("color", None, GL.GL_RGBA8, GL.GL_RGBA, GL.GL_UNSIGNED_BYTE)
    return frame_buffer


def vertex_array():
    description = VertexDescription()
    store = PosMeshStore()
    description.add_attribute(VertexAttribute(store, 0, 3, GL.GL_FLOAT, False, 0))
    indices = IntIndexBuffer()
    indices.add(0)
    indices.buffer_data()
    return VertexArray(description, indices)
"""

# (what is made, cycles): the slow ones fewer times. (Under forced name reuse, Mesa makes large buffer
# uploads much slower once a buffer and a texture name have been freed, as the probes do: the graticule's.)
OWNERS = [
    ("MeshStore()", CYCLES),
    ("IntIndexBuffer()", CYCLES),
    ("ParamStore(212)", CYCLES),
    ("ReadbackStore(16, 16)", CYCLES),
    ("Texture2D(16, 16)", CYCLES),
    ("TextureArray2D(8, 8, 2)", CYCLES),
    ("TextureSampler(GL.GL_LINEAR, GL.GL_LINEAR, GL.GL_REPEAT, GL.GL_REPEAT)", CYCLES),
    ("framebuffer()", CYCLES),
    ("OffscreenTarget(16, 16)", CYCLES),
    ("vertex_array()", CYCLES),
    ("StageSetup()", CYCLES),
    ("Context()", CYCLES),
    ("GraticuleMesh(0.0818, 6378.137)", 150),
    ("CrownedOrbMesh(0.0818, 6378.137, 2)", 500),
    ("SweepVolumeMesh(-0.5, 0.5, 0.1, 0.6, 10.0, 100.0, 16, 8, True)", 500),
    ("ViewPyramidMesh(-1.0, 1.0, -1.0, 1.0, 1.0, 10.0)", CYCLES),
    ("CrownedOrb(0.0818, 6378.137, 2, Vector4f(1, 1, 1, 1))", 500),
    ("Graticule(0.0818, 6378.137, Vector4f(1, 1, 1, 1))", 150),
    ("Icosahedron(1, Vector4f(1, 1, 1, 1))", CYCLES),
    ("SweepVolume(-0.5, 0.5, 0.1, 0.6, 10.0, 100.0, 16, 8, True, Vector4f(1, 1, 1, 1))", 500),
    ("CoverCard()", CYCLES),
    ("OverlayCard(0.0, 0.0, 0.5, 0.5)", CYCLES),
    ("CyclicLine(16)", CYCLES),
    ("TimedTraceSet()", CYCLES),
    ("BillboardList()", CYCLES),
    ("PaneArranger()", 1000),
    ("AirShell()", 100),
    ("typeface_sheet()", 20),
    ("Stars()", 3),  # an 8k star map: seconds each, and a leak of it would be 128 MB
]


def next_names():
    """The name GL hands out next, for every kind of object ours make; nothing stays made."""
    buffer, texture, sampler = GL.glGenBuffers(1), GL.glGenTextures(1), GL.glGenSamplers(1)
    framebuffer, array, program = GL.glGenFramebuffers(1), GL.glGenVertexArrays(1), GL.glCreateProgram()
    GL.glDeleteBuffers(1, [buffer])
    GL.glDeleteTextures(1, [texture])
    GL.glDeleteSamplers(1, [sampler])
    GL.glDeleteFramebuffers(1, [framebuffer])
    GL.glDeleteVertexArrays(1, [array])
    GL.glDeleteProgram(program)
    return {"buffer": int(buffer), "texture": int(texture), "sampler": int(sampler),
            "framebuffer": int(framebuffer), "program": int(program), "vertex array": int(array)}


def left_alive(before, after):
    """Kinds of GL object of which more are alive after the cycles than before, with how many more.

    GL reuses the lowest free name of buffers, textures, samplers, framebuffers and programs: a name
    handed out after the cycles that is higher than the one before counts what was left. Mesa never
    reuses vertex array names, so those made during the cycles are asked one by one; each vertex array
    of ours has been bound, which is what makes glIsVertexArray know its name.
    """
    grown = {kind: after[kind] - before[kind] for kind in before if kind != "vertex array"}
    grown["vertex array"] = sum(1 for name in range(before["vertex array"], after["vertex array"])
                                if GL.glIsVertexArray(name))
    return {kind: count for kind, count in grown.items() if count > NAME_SLACK}


def resident_bytes():
    # Free memory handed back first: the allocator otherwise keeps or returns megabytes at whim.
    LIBC.malloc_trim(0)
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * 4096


def cycle(factory, count):
    for _ in range(count):
        factory()
    gc.collect()


@pytest.mark.parametrize("expression, cycles", OWNERS, ids=[expression for expression, _ in OWNERS])
def test_made_and_dropped_leaves_no_gl_object_and_no_memory(expression, cycles, capsys):
    factory = make(expression)
    cycle(factory, min(WARM_UP, max(1, cycles // 5)))
    names, resident = next_names(), resident_bytes()
    cycle(factory, cycles)
    grown = resident_bytes() - resident
    with capsys.disabled():
        print("\n%s: %d cycles, resident memory %+d bytes (%+.0f per thousand)"
              % (expression, cycles, grown, grown * 1000.0 / cycles))
    assert left_alive(names, next_names()) == {}
    if not UNDER_ASAN:
        assert grown <= RSS_PAGES + RSS_PER_CYCLE * cycles
