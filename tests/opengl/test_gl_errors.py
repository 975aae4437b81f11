"""GL failures become exceptions naming the operation; GL-owning objects refuse to exist without a context."""
import ctypes
import os
import subprocess
import sys

import pytest
from OpenGL import GL

from tests.cython_snippet import ROOT

# Every class that makes a GL object when constructed, with arguments that would make one.
GL_OWNERS = [
    ("velk.opengl.buffers.mesh_store", "MeshStore()"),
    ("velk.opengl.buffers.vertex_types", "PosMeshStore()"),
    ("velk.opengl.buffers.index_buffer", "IntIndexBuffer()"),
    ("velk.opengl.buffers.param_store", "ParamStore(16)"),
    ("velk.opengl.buffers.readback_store", "ReadbackStore(2, 2)"),
    ("velk.opengl.buffers.texture", "Texture2D(2, 2)"),
    ("velk.opengl.buffers.texture", "TextureArray2D(2, 2, 1)"),
    ("velk.opengl.buffers.offscreen_target", "OffscreenTarget(2, 2)"),
    ("velk.opengl.texture_unit", "TextureSampler(0x2600, 0x2600, 0x812F, 0x812F)"),
    ("velk.opengl.texture_unit", "TextureUnits()"),
    ("velk.opengl.context", "Context()"),
    ("velk.opengl.buffers.vertex_array", "VertexArray(VertexDescription(), None)"),
    ("velk.scene.geometry.graticule_mesh", "GraticuleMesh(0.08, 6378.0)"),
]

SCRIPT = """
import os, sys
os.environ["PYOPENGL_PLATFORM"] = "egl"
if sys.argv[1] == "released":
    from velk.host import HeadlessContext
    HeadlessContext().release()
from velk.opengl.gl_errors import GlError
failures = []
for module, call in %r:
    namespace = {}
    exec("from %%s import *" %% module, namespace)
    try:
        eval(call, namespace)
        failures.append(call + " was made")
    except GlError as error:
        if "needs a current GL context" not in str(error):
            failures.append(call + ": " + str(error))
print("\\n".join(failures) or "all refused")
""" % GL_OWNERS


@pytest.mark.parametrize("situation", ["never made", "released"])
def test_gl_objects_refuse_to_be_made_without_a_current_context(situation):
    """Without a context GL calls do nothing (and without GLEW they would crash): the object would hold
    GL name 0."""
    result = subprocess.run([sys.executable, "-c", SCRIPT, situation], capture_output=True, text=True, cwd=ROOT,
                            env=dict(os.environ, PYTHONPATH=ROOT), timeout=120)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "all refused"


def test_the_message_names_the_class_made():
    script = ("from velk.opengl.buffers.vertex_types import PosMeshStore\n"
              "class Positions(PosMeshStore): pass\n"
              "Positions()\n")
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, cwd=ROOT,
                            env=dict(os.environ, PYTHONPATH=ROOT), timeout=120)
    assert result.stderr.strip().splitlines()[-1] == (
        "velk.opengl.gl_errors.GlError: Positions() needs a current GL context, with GLEW initialised for it; "
        "none is current")


def test_a_failed_upload_raises_once_and_clears_every_flag():
    from velk.opengl.buffers.param_store import ParamStore
    from velk.opengl.gl_errors import GlError
    # A flag of someone else's, set past PyOpenGL's own check and still pending: reported too, not left over.
    ctypes.CDLL("libGL.so.1").glEnable(0)
    store = ParamStore(16)
    with pytest.raises(GlError, match=r"^ParamStore.buffer_data \(16 bytes\) failed: GL_INVALID_ENUM$"):
        store.buffer_data()
    store.buffer_data()
    assert GL.glGetError() == GL.GL_NO_ERROR
