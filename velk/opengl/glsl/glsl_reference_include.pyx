"""Registry of GLSL texts that shader sources pull in with `#include "KEY"`.

Modules register their uniform-block declarations here at import, under "module.path.GLOBAL_NAME";
the program loader looks keys up when it expands includes.
"""

cdef dict _texts = {}


cpdef str get_include_text(str key):
    """The text registered under `key`, or None."""
    return _texts.get(key)


cdef class GlslReferenceInclude:
    """Class-level access to the include registry."""

    @staticmethod
    def add_include_text(str key not None, str text not None):
        """Register `text` under `key`, replacing an earlier text of that key."""
        _texts[key] = text

    @staticmethod
    def get_include_text(str key not None):
        """The text registered under `key`, or None."""
        return _texts.get(key)

    @staticmethod
    def remove_include_text(str key not None):
        """Forget `key`; a key never registered is ignored."""
        _texts.pop(key, None)
