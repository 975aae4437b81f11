"""Compile a throwaway Cython module against the repository, for tests that must reach cdef-level
contracts (exported functions, cdef methods, struct layouts) the way another module cimports them."""
import importlib.util
import os
import warnings

from Cython.Build import cythonize
from setuptools import Distribution, Extension

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def build_module(name, source, directory, libraries=()):
    """Write source to directory/name.pyx, build it as C++17 and return the imported module."""
    directory = str(directory)
    pyx = os.path.join(directory, name + ".pyx")
    with open(pyx, "w") as f:
        f.write(source)
    extension = Extension(name, [pyx], language="c++", libraries=list(libraries),
                          extra_compile_args=["-std=c++17", "-O0", "-g0", "-w"])
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)  # raised inside Cython's own template engine
        modules = cythonize([extension], include_path=[ROOT], quiet=True,
                            compiler_directives={"language_level": "3str"})
    build = Distribution({"ext_modules": modules}).get_command_obj("build_ext")
    build.build_lib = directory
    build.build_temp = os.path.join(directory, "build")
    build.ensure_finalized()
    build.run()
    location = importlib.util.spec_from_file_location(name, build.get_ext_fullpath(name))
    module = importlib.util.module_from_spec(location)
    location.loader.exec_module(module)
    return module
