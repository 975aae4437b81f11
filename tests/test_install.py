"""pip builds and installs the package with its data, in a virtual environment that sees Debian's
Cython and setuptools; the installed modules then run on their own, away from this tree. Which builds
compile and which take the modules built in place is checked on a tree of one small module."""
import glob
import importlib.util
import json
import os
import shutil
import subprocess
import sys
import textwrap

import pytest

pytestmark = pytest.mark.no_gl

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LEFT_BEHIND = shutil.ignore_patterns(".git", "build", "*.egg-info", "__pycache__", ".pytest_cache", "out",
                                     "demo.png", ".venv")
# build/asan is a whole instrumented copy of the tree, made by hand.
BUILD_LEFT_BEHIND = shutil.ignore_patterns("asan")
CLEAN_ENVIRONMENT = {key: value for key, value in os.environ.items()
                     if key not in ("PYTHONPATH", "PYTHONHOME")}

# Run by the installed interpreter, from a directory outside the tree.
CHECK = textwrap.dedent(r"""
    import json, os
    import velk, quallo
    from velk import resource
    from velk.host import HeadlessContext
    context = HeadlessContext()
    from velk.opengl.glsl.program import Program
    from velk.opengl.buffers.texture import TextureArray2D, TextureParameters2D
    package = os.path.dirname(velk.__file__)
    shaders = os.path.join(package, "resources", "shaders")
    texture = TextureArray2D(512, 512, 1, TextureParameters2D.NEAREST_CLAMP)
    texture.load_layer_from_file(0, resource.get_path("textures\\ui\\ui.png"))
    print(json.dumps({
        "velk": velk.__file__, "quallo": quallo.__file__,
        "ui": resource.get_path("textures\\ui\\ui.png"),
        "common": sorted(os.listdir(os.path.join(shaders, "common"))),
        "pxd": os.path.exists(os.path.join(package, "opengl", "context.pxd")),
    }))
""")


def run_setup(tree, *arguments):
    result = subprocess.run([sys.executable, "setup.py", "-q"] + list(arguments), cwd=tree,
                            env=CLEAN_ENVIRONMENT, capture_output=True, text=True)
    assert result.returncode == 0, result.stderr


def test_pip_installs_the_package_with_its_data_into_a_virtual_environment(tmp_path):
    # Asked of a child: looking pip up in this process would make setuptools hand distutils back to
    # the standard library for every later build in the run.
    if importlib.util.find_spec("venv") is None or subprocess.run(
            [sys.executable, "-m", "pip", "--version"], capture_output=True).returncode != 0:
        pytest.skip("pip or venv is not installed (Debian python3-pip, python3-venv)")
    source = tmp_path / "source"
    # A copy keeps the tree clean of build output. The tree's in-place build goes with it, its build
    # directory included, with their times, so that building the copy in place again compiles nothing,
    # and pip then meets what an in-place build leaves behind, the benchmarks' modules among it.
    shutil.copytree(ROOT, source, ignore=LEFT_BEHIND)
    if os.path.isdir(os.path.join(ROOT, "build")):
        shutil.copytree(os.path.join(ROOT, "build"), source / "build", ignore=BUILD_LEFT_BEHIND)
    run_setup(source, "build_ext", "--inplace")
    assert glob.glob(str(source / "build" / "*" / "bench" / "*.so")), "no benchmark module left for pip"
    environment = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", "--without-pip", str(environment)],
                   check=True)
    python = str(environment / "bin" / "python")
    site_packages, = glob.glob(str(environment / "lib" / "python*" / "site-packages"))
    before = set(os.listdir(site_packages))
    subprocess.run([python, "-m", "pip", "install", "-q", "--no-build-isolation", "--no-index", "--no-deps",
                    str(source)], check=True, env=CLEAN_ENVIRONMENT, cwd=tmp_path)
    added = set(os.listdir(site_packages)) - before
    assert {name for name in added if not name.endswith(".dist-info")} == {"velk", "quallo"}
    assert [name.split("-")[0] for name in added if name.endswith(".dist-info")] == ["velk"]

    result = subprocess.run([python, "-c", CHECK], check=True, env=CLEAN_ENVIRONMENT, cwd=tmp_path,
                            capture_output=True, text=True)
    found = json.loads(result.stdout.splitlines()[-1])
    site = str(environment / "lib")
    assert found["velk"].startswith(site) and found["quallo"].startswith(site)
    assert found["ui"].startswith(site) and os.path.exists(found["ui"])
    assert {"eye_relative.glsl", "log_depth.glsl", "pick_output.glsl"} <= set(found["common"])
    assert found["pxd"]


@pytest.fixture(scope="module")
def small_tree_built_in_place(tmp_path_factory):
    """A tree of this setup.py with one small module and one benchmark module, built in place once."""
    tree = tmp_path_factory.mktemp("small") / "tree"
    (tree / "quallo").mkdir(parents=True)
    (tree / "bench").mkdir()
    for name in ("setup.py", "pyproject.toml"):
        shutil.copy2(os.path.join(ROOT, name), tree / name)
    (tree / "quallo" / "__init__.py").write_text("")
    (tree / "quallo" / "answer.pyx").write_text("def answer():\n    return 42\n")
    (tree / "bench" / "floor_answer.pyx").write_text("def answer():\n    return 42\n")
    run_setup(tree, "build_ext", "--inplace")
    # setuptools copies the module into the tree with its time cut to whole seconds, and so small a module
    # may be built within the second its C++ file was written: the sources are put clearly before it.
    made = os.path.getmtime(tree / "quallo" / "answer.cpp") - 10
    os.utime(tree / "quallo" / "answer.pyx", (made - 1, made - 1))
    os.utime(tree / "quallo" / "answer.cpp", (made, made))
    return tree


# (setup.py command, whether the build directory of the in-place build is kept, whether it compiles).
# A build for an install, with the build directory gone, has only the in-place module to spare it.
BUILDS = [
    (["build_ext", "--inplace"], True, False),
    (["build_ext", "--inplace", "--force"], True, True),
    (["build"], False, False),
    (["build", "--force"], False, True),
]


@pytest.mark.parametrize("command, keep_build, compiles", BUILDS, ids=[" ".join(c) for c, _, _ in BUILDS])
def test_forced_builds_compile_and_builds_for_an_install_take_the_in_place_module(
        small_tree_built_in_place, tmp_path, command, keep_build, compiles):
    tree = tmp_path / "tree"
    shutil.copytree(small_tree_built_in_place, tree)     # with the times, so that everything is up to date
    in_place, = glob.glob(str(tree / "quallo" / "answer.*.so"))
    # Object files are written by a compile alone.
    for built in glob.glob(str(tree / "build" / "temp.*")):
        shutil.rmtree(built)
    if not keep_build:
        shutil.rmtree(tree / "build")
    run_setup(tree, *command)
    assert bool(glob.glob(str(tree / "build" / "temp.*" / "quallo" / "answer.o"))) == compiles
    assert glob.glob(str(tree / "build" / "lib.*" / "quallo" / os.path.basename(in_place)))


def compiler_calls(tree, cflags):
    """The words of each compiler call that a forced in-place build of `tree` would make with `cflags` in
    CFLAGS, from a dry run: it compiles nothing and copies nothing into the tree."""
    environment = dict(CLEAN_ENVIRONMENT, CFLAGS=cflags)
    result = subprocess.run([sys.executable, "setup.py", "--dry-run", "build_ext", "--inplace", "--force"],
                            cwd=tree, env=environment, capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    return [line.split() for line in (result.stdout + result.stderr).splitlines() if " -c " in line]


def last_level(words, prefix):
    levels = [word for word in words if word.startswith(prefix) and len(word) <= 3]
    return levels[-1]


# (CFLAGS, the optimisation and debug levels that end every compiler line)
LEVELS = [
    ("", "-O2", "-g0"),
    ("-O0 -g", "-O0", "-g"),
    ("-Og", "-Og", "-g0"),
    ("-g3 -fsanitize=address", "-O2", "-g3"),
]


@pytest.mark.parametrize("cflags, optimisation, debug", LEVELS, ids=[flags or "none" for flags, _, _ in LEVELS])
def test_optimisation_and_debug_levels_in_cflags_hold(small_tree_built_in_place, cflags, optimisation, debug):
    calls = compiler_calls(small_tree_built_in_place, cflags)
    assert len(calls) == 2
    for words in calls:
        assert (last_level(words, "-O"), last_level(words, "-g")) == (optimisation, debug), " ".join(words)
    # The benchmark floors keep their one flag of their own whatever CFLAGS says.
    floor, = [words for words in calls if "bench/floor_answer.cpp" in words]
    assert "-fno-tree-slp-vectorize" in floor
