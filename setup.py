"""Build every Cython module under velk/ and quallo/ as a C++17 extension.

Modules are discovered by globbing, so adding a module means adding its .pyx and .pxd; cythonize
tracks cimports, so a changed .pxd recompiles every module that cimports it.

Both the in-place build (`tools/run build`) and a pip build translate and compile in parallel, one job
per core. A pip build of a tree already built in place installs each module built there that is newer
than everything it is made from, rather than compiling it again; an in-place build, and any build given
--force, compiles what setuptools finds out of date (everything, with --force).

A pip build installs the packages of the distribution alone, whatever else the build directory holds:
in-place builds share it and leave the benchmarks' modules there.
"""
import os
import shlex
import shutil
import sys
import sysconfig
from glob import glob

from Cython.Build import cythonize
from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.install_lib import install_lib

ROOT = os.path.dirname(os.path.abspath(__file__))
COMPILER_DIRECTIVES = {"language_level": "3str", "embedsignature": True}


def compile_args():
    """velk's compiler flags, with its optimisation (-O2) and debug (-g0) levels left out where CFLAGS
    names its own: distutils puts these flags after CFLAGS on the compiler line, where they would win."""
    given = shlex.split(os.environ.get("CFLAGS", ""))
    args = ["-std=c++17"]
    if not any(flag.startswith("-O") for flag in given):
        args.append("-O2")
    if not any(flag.startswith("-g") for flag in given):
        args.append("-g0")
    return args + ["-Wno-unused-function", "-Wno-deprecated-declarations"]


COMPILE_ARGS = compile_args()
# GCC 12.2's SLP vectoriser miscompiles the floor's plain double-single split: in
# `lo = (float)(v - (double)(float)v)` done for x, y and z in a row it folds the y and z differences to
# zero. velk's own split (quallo.ds_math) is not affected, which the mesh digests check.
FLOOR_COMPILE_ARGS = COMPILE_ARGS + ["-fno-tree-slp-vectorize"]


def extensions():
    sources = sorted(glob("velk/**/*.pyx", recursive=True) + glob("quallo/**/*.pyx", recursive=True))
    modules = []
    for source in sources:
        name = os.path.splitext(source)[0].replace(os.sep, ".")
        # A module may ask for more libraries with a "# distutils: libraries = ..." header line.
        modules.append(Extension(name, [source], language="c++", extra_compile_args=COMPILE_ARGS,
                                 libraries=["GLEW", "GL"]))
    return modules


def bench_extensions():
    """The benchmarks' own modules (bench/*.pyx); bench/floor_NAME.pyx is linked with its plain C++ floor,
    bench/floor/floor_NAME.cpp.

    They are built only in place, for `tools/run bench`; an installed package does not carry them. Each
    floor is compiled for its one module: modules built in parallel that shared a floor's object file
    would write it at the same time.
    """
    modules = []
    for source in sorted(glob("bench/*.pyx")):
        name = os.path.splitext(source)[0]
        floor = os.path.join("bench", "floor", os.path.basename(name) + ".cpp")
        # GL for the drawing floors, libpng and libjpeg for the image file floor.
        modules.append(Extension(name.replace(os.sep, "."), [source] + ([floor] if os.path.exists(floor) else []),
                                 language="c++", extra_compile_args=FLOOR_COMPILE_ARGS,
                                 include_dirs=["bench/floor"], libraries=["GLEW", "GL", "png", "jpeg"]))
    return modules


def jobs():
    try:
        return max(1, len(os.sched_getaffinity(0)))
    except AttributeError:
        return os.cpu_count() or 1


# Commands that compile; metadata queries (egg_info, dist_info) translate without a process pool.
BUILDING = {"build", "build_ext", "bdist_wheel", "editable_wheel", "install", "develop"}


def in_place_module(extension):
    """Where the in-place build puts `extension`'s module."""
    return os.path.join(ROOT, *extension.name.split(".")) + sysconfig.get_config_var("EXT_SUFFIX")


def built_in_place(extension):
    """The in-place module of `extension` when it is newer than its sources and dependencies."""
    module = in_place_module(extension)
    if not os.path.exists(module):
        return None
    inputs = [os.path.join(ROOT, path) for path in list(extension.sources) + list(extension.depends or [])]
    built = os.path.getmtime(module)
    if all(os.path.exists(path) and os.path.getmtime(path) <= built for path in inputs):
        return module
    return None


class ParallelBuildExt(build_ext):
    """build_ext that compiles one module per core unless told otherwise (-j), and, building for an
    install, takes a module already built in place instead of compiling it again."""

    reuse_in_place = False

    def finalize_options(self):
        if self.parallel is None:
            self.parallel = jobs()
        super().finalize_options()

    def run(self):
        # Decided before setuptools' run, which clears `inplace` while it builds (it builds into the build
        # directory and copies the modules into the tree afterwards). An in-place build that took its own
        # modules back would never compile, not even with --force.
        self.reuse_in_place = not self.inplace and not self.force
        super().run()

    def build_extension(self, extension):
        module = built_in_place(extension) if self.reuse_in_place else None
        if module is None:
            super().build_extension(extension)
            return
        target = self.get_ext_fullpath(extension.name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(module, target)


class PackagesOnlyInstallLib(install_lib):
    """install_lib that installs, from the build directory, the distribution's own packages and nothing
    else: in-place builds build into the same directory before copying into the tree, the benchmarks'
    modules included (bench/ is no package), and an install carries none of those."""

    def install(self):
        if not os.path.isdir(self.build_dir):
            return super().install()
        installed = []
        for package in sorted({name.split(".")[0] for name in self.distribution.packages}):
            source = os.path.join(self.build_dir, package)
            if os.path.isdir(source):
                installed += self.copy_tree(source, os.path.join(self.install_dir, package))
        return installed


setup(
    cmdclass={"build_ext": ParallelBuildExt, "install_lib": PackagesOnlyInstallLib},
    ext_modules=cythonize(
        extensions() + (bench_extensions() if "--inplace" in sys.argv else []),
        compiler_directives=COMPILER_DIRECTIVES,
        nthreads=jobs() if BUILDING.intersection(sys.argv) else 0,
        include_path=[ROOT],
    ),
)
