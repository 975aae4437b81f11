"""The GL operations the stencil test applies to the stored stencil value.

The values live in the C enumeration of the .pxd; the Python enumeration is built from them here.
"""
from collections import OrderedDict
from enum import IntEnum

# The .pxd already declares these names at C level, so the Python globals go in through the
# module dictionary.
_members = OrderedDict([
    ("keep", keep),
    ("zero", zero),
    ("replace", replace),
    ("increment", increment),
    ("increment_wrap", increment_wrap),
    ("decrement", decrement),
    ("decrement_wrap", decrement_wrap),
    ("invert", invert),
])
globals()["StencilOperation"] = IntEnum("StencilOperation", _members, module=__name__)
for _name in _members:
    globals()[_name] = getattr(globals()["StencilOperation"], _name)
