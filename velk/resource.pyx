"""Where the application's data files (shaders, textures, fonts) are found.

Data files are named by relative paths with backslash separators ("stars\\starmap_8k.jpg"). They are
looked up in the host's search directories, newest first, then in the data bundled with the package.
"""
import os

BUNDLED_ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "resources")

cdef list _search_roots = []


cpdef void add_search_path(str directory) except *:
    """Search `directory` before every root added earlier and before the bundled data."""
    if directory is None:
        raise TypeError("a search directory is required")
    _search_roots.insert(0, os.path.abspath(directory))


cpdef void remove_search_path(str directory) except *:
    """Stop searching `directory`; one never added is ignored."""
    if directory is None:
        raise TypeError("a search directory is required")
    absolute = os.path.abspath(directory)
    if absolute in _search_roots:
        _search_roots.remove(absolute)


def search_roots():
    """The directories searched, in order, the bundled data last."""
    return _search_roots + [BUNDLED_ROOT]


cpdef str get_path(str relative):
    """Absolute path of the data file named by `relative`.

    A file found in no root resolves under the bundled root, so that opening it fails with the usual
    FileNotFoundError that names the path.
    """
    if relative is None:
        raise TypeError("a relative path is required")
    parts = [part for part in relative.replace("\\", "/").split("/") if part]
    for root in _search_roots:
        candidate = os.path.join(root, *parts)
        if os.path.exists(candidate):
            return candidate
    return os.path.join(BUNDLED_ROOT, *parts)


cpdef str get_texture_path(str relative):
    """Absolute path of the texture named by `relative` below "textures"."""
    if relative is None:
        raise TypeError("a relative path is required")
    return get_path("textures\\" + relative)
