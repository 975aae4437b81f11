"""Build every Cython module under velk/ and quallo/ as a C++17 extension.

Modules are discovered by globbing, so adding a module means adding its .pyx and .pxd; cythonize
tracks cimports, so a changed .pxd recompiles every module that cimports it.
"""
import os
import sys
from glob import glob

from Cython.Build import cythonize
from setuptools import Extension, setup

ROOT = os.path.dirname(os.path.abspath(__file__))
COMPILER_DIRECTIVES = {"language_level": "3str", "embedsignature": True}


COMPILE_ARGS = ["-std=c++17", "-O2", "-g0", "-Wno-unused-function", "-Wno-deprecated-declarations"]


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
    """The benchmarks' own modules (bench/*.pyx), each linked with the plain C++ floor in bench/floor/.

    They are built only in place, for `tools/run bench`; an installed package does not carry them.
    """
    floor_sources = sorted(glob("bench/floor/*.cpp"))
    return [Extension(os.path.splitext(source)[0].replace(os.sep, "."), [source] + floor_sources,
                      language="c++", extra_compile_args=COMPILE_ARGS, include_dirs=["bench/floor"],
                      libraries=["GLEW", "GL"])
            for source in sorted(glob("bench/*.pyx"))]


def jobs():
    try:
        return max(1, len(os.sched_getaffinity(0)))
    except AttributeError:
        return os.cpu_count() or 1


setup(
    ext_modules=cythonize(
        extensions() + (bench_extensions() if "--inplace" in sys.argv else []),
        compiler_directives=COMPILER_DIRECTIVES,
        nthreads=jobs() if "build_ext" in sys.argv else 0,
        include_path=[ROOT],
    ),
)
