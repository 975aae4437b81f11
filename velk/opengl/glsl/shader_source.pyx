"""Shader files with their includes expanded, and the table that maps the expanded text back.

A line `#include "NAME"` pulls in the text registered under NAME with GlslReferenceInclude, or else
the file NAME relative to the including file's directory. Each text or file is expanded once per
shader: a later include of it is dropped, which keeps block declarations from being declared twice
and ends include cycles. Includes nest at most MAX_INCLUDE_DEPTH deep. The compiler's line numbers
refer to the expanded text; `lines` says for each of its lines which file and line it came from and
through which includes.
"""
import os
import re

from velk.data_file cimport read_regular_file, utf8_text
from velk.resource cimport get_path
from velk.opengl.glsl.glsl_reference_include cimport get_include_text
from velk.opengl.glsl.shader_diagnostic cimport glsl_error_report
from velk.opengl.glsl.shader_diagnostic import GlslException

INCLUDE_REGEX = re.compile(r'^\s*#\s*include\s+"(?P<name>[^"]+)"\s*$')
# Includes nest at most this deep below the shader file. Each level costs a frame of the C stack and a
# copy of the chain, so an unbounded chain (texts that include one another in a long line) would run
# out of stack; real shaders nest a few levels.
MAX_INCLUDE_DEPTH = 32


cdef class ShaderSource:
    """The expanded text of one shader file and its source-lines table."""

    def __cinit__(self, str path, str text, list lines):
        self.path = path
        self.text = text
        self.lines = lines


cpdef ShaderSource load_shader_source(str relative_path):
    """Read the shader file `relative_path` (backslash separated, below "shaders\\") and expand it."""
    if relative_path is None:
        raise TypeError("a shader path is required")
    cdef list lines = []
    file_path = get_path("shaders\\" + relative_path)
    _expand(relative_path, file_path, _read(file_path), [], lines, set())
    text = "\n".join([line[0] for line in lines]) + "\n"
    return ShaderSource(relative_path, text, lines)


cdef str _read(str file_path):
    return utf8_text(read_regular_file(file_path), file_path)


cdef _expand(str name, str file_path, str text, list parents, list lines, set expanded):
    """Append the lines of `text` (from `name`, found at `file_path` or registered when that is None)
    to `lines`, expanding its includes; `parents` is the include chain that led here."""
    cdef int number
    expanded.add(file_path if file_path is not None else name)
    for number, line in enumerate(text.splitlines()):
        match = INCLUDE_REGEX.match(line)
        if match is None:
            lines.append((line, name, number, parents))
            continue
        include_name = match.group("name")
        if len(parents) >= MAX_INCLUDE_DEPTH:
            raise GlslException(_include_error(parents, name, number, line, include_name,
                                               "nests includes more than %d deep" % MAX_INCLUDE_DEPTH))
        chain = parents + [(name, number)]
        registered = get_include_text(include_name)
        if registered is not None:
            if include_name not in expanded:
                _expand(include_name, None, registered, chain, lines, expanded)
            continue
        if file_path is None:
            raise GlslException(_include_error(parents, name, number, line, include_name,
                                               "is not a registered include text"))
        include_path = os.path.normpath(os.path.join(os.path.dirname(file_path), include_name.replace("\\", "/")))
        if include_path in expanded:
            continue
        try:
            included = _read(include_path)
        except (OSError, ValueError) as error:
            raise GlslException(_include_error(
                parents, name, number, line, include_name,
                "is neither a registered include text nor a readable file (%s)" % error))
        _expand(_relative_name(name, include_name), include_path, included, chain, lines, expanded)


cdef str _relative_name(str including, str include_name):
    """The backslash path of an included file, relative like the file that includes it."""
    directory = including.replace("\\", "/").rpartition("/")[0]
    joined = os.path.normpath(os.path.join(directory, include_name.replace("\\", "/")))
    return joined.replace("/", "\\")


cdef str _include_error(list parents, str name, int number, str line, str include_name, str problem):
    """The report of line `number` of `name`, which includes `include_name`, with what is wrong with it."""
    return glsl_error_report(parents, name, number, line.strip(),
                             "include \"{0}\" {1}".format(include_name, problem))
