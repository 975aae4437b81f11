# One shader file with its includes expanded. `lines` is the source-lines table of the expanded text:
# one (text, file, zero-based line in file, include chain) entry per line, the chain a list of
# (including file, zero-based line of its #include) pairs, outermost first. Files are named by their
# relative backslash paths, registered include texts by their keys.
cdef class ShaderSource:
    cdef readonly str path
    cdef readonly str text
    cdef readonly list lines

# Reads `relative_path` (below "shaders\" in the resource roots) and expands its includes.
cpdef ShaderSource load_shader_source(str relative_path)
