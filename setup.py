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


def extensions():
    sources = sorted(glob("velk/**/*.pyx", recursive=True) + glob("quallo/**/*.pyx", recursive=True))
    modules = []
    for source in sources:
        name = os.path.splitext(source)[0].replace(os.sep, ".")
        # A module may ask for more libraries with a "# distutils: libraries = ..." header line.
        modules.append(Extension(
            name, [source],
            language="c++",
            extra_compile_args=["-std=c++17", "-O2", "-g0", "-Wno-unused-function", "-Wno-deprecated-declarations"],
            libraries=["GLEW", "GL"],
        ))
    return modules


def jobs():
    try:
        return max(1, len(os.sched_getaffinity(0)))
    except AttributeError:
        return os.cpu_count() or 1


setup(
    ext_modules=cythonize(
        extensions(),
        compiler_directives=COMPILER_DIRECTIVES,
        nthreads=jobs() if "build_ext" in sys.argv else 0,
        include_path=[ROOT],
    ),
)
