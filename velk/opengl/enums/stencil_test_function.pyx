"""The GL comparisons of the stencil test.

The values live in the C enumeration of the .pxd; the Python enumeration is built from them here.
"""
from collections import OrderedDict
from enum import IntEnum

# The .pxd already declares these names at C level, so the Python globals go in through the
# module dictionary.
_members = OrderedDict([
    ("never", never),
    ("less", less),
    ("equal", equal),
    ("less_equal", less_equal),
    ("greater", greater),
    ("not_equal", not_equal),
    ("greater_equal", greater_equal),
    ("always", always),
])
globals()["StencilTestFunction"] = IntEnum("StencilTestFunction", _members, module=__name__)
for _name in _members:
    globals()[_name] = getattr(globals()["StencilTestFunction"], _name)
