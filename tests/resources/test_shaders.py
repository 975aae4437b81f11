"""The bundled shaders: every program the drawables build links on the driver with the interface
they set, and glslangValidator finds no error in any stage file."""
import os
import shutil
import subprocess

import pytest

from velk.opengl.glsl.program import Program
from velk.opengl.glsl.shader_source import load_shader_source

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SHADER_ROOT = os.path.join(ROOT, "velk", "resources", "shaders")
TINTED = ({"u_world_hi", "u_world_lo", "u_color", "u_id"}, {"StageSetupBlock"})

# (vertex, fragment, geometry), the uniforms and blocks each program must offer.
PROGRAMS = [
    (("cone\\cone_clip_vs.glsl", "cone\\cone_clip_fs.glsl", None), TINTED),
    (("cone\\cone_vs.glsl", "cone\\cone_fs.glsl", None), TINTED),
    (("crowned_orb\\crowned_orb_vs.glsl", "crowned_orb\\crowned_orb_fs.glsl", None), TINTED),
    (("overlay_card_vs.glsl", "overlay_card_fs.glsl", "overlay_card_gs.glsl"), ({"u_s_tex", "u_position"}, set())),
    (("cover_card_vs.glsl", "cover_card_fs.glsl", "cover_card_gs.glsl"), ({"u_s_tex"}, set())),
]
STAGES = {"_vs.glsl": "vert", "_fs.glsl": "frag", "_gs.glsl": "geom"}


@pytest.fixture(scope="module", autouse=True)
def include_texts():
    """Import every module of the package: modules register the include texts that shaders use."""
    import importlib
    for directory, _, names in os.walk(os.path.join(ROOT, "velk")):
        for name in names:
            if name.endswith(".pyx"):
                relative = os.path.relpath(os.path.join(directory, name[:-4]), ROOT)
                importlib.import_module(relative.replace(os.sep, "."))


def stage_files():
    """Relative backslash paths of every shader file that is a stage of its own (it has a #version)."""
    found = []
    for directory, _, names in os.walk(SHADER_ROOT):
        for name in sorted(names):
            path = os.path.join(directory, name)
            with open(path) as f:
                if f.readline().startswith("#version"):
                    found.append(os.path.relpath(path, SHADER_ROOT).replace(os.sep, "\\"))
    return sorted(found)


@pytest.mark.parametrize("paths, interface", PROGRAMS, ids=[paths[0] for paths, _ in PROGRAMS])
def test_each_program_links_with_the_interface_its_drawable_sets(paths, interface):
    program = Program(*paths)
    uniforms, blocks = interface
    assert uniforms <= set(program.uniforms) and blocks == set(program.uniform_blocks)
    # Every fragment stage writes its colour to output 0 and its pick id to output 1.
    from OpenGL import GL
    assert GL.glGetFragDataLocation(program.gl_id, "out_color") == 0
    assert GL.glGetFragDataLocation(program.gl_id, "out_id") == 1


@pytest.mark.skipif(shutil.which("glslangValidator") is None, reason="glslangValidator (glslang-tools) is absent")
def test_glslang_finds_no_error_in_any_stage_file(tmp_path):
    # One run over every file (each its own shader, nothing linked), their includes expanded.
    files = []
    for number, path in enumerate(stage_files()):
        expanded = tmp_path / ("%02d_%s.%s" % (number, path.replace("\\", "_")[:-8], STAGES[path[-8:]]))
        expanded.write_text(load_shader_source(path).text)
        files.append(str(expanded))
    assert len(files) >= 12
    result = subprocess.run(["glslangValidator"] + files, capture_output=True, text=True, timeout=120)
    assert result.returncode == 0 and "ERROR" not in result.stdout, result.stdout + result.stderr
