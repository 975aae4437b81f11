"""The GL operations that combine source and destination terms in blending.

The values live in the C enumeration of the .pxd; the Python enumeration is built from them here.
"""
from collections import OrderedDict
from enum import IntEnum

# The .pxd already declares these names at C level, so the Python globals go in through the
# module dictionary.
_members = OrderedDict([
    ("add", add),
    ("minimum", minimum),
    ("maximum", maximum),
    ("subtract", subtract),
    ("reverse_subtract", reverse_subtract),
])
globals()["CombineOp"] = IntEnum("CombineOp", _members, module=__name__)
for _name in _members:
    globals()[_name] = getattr(globals()["CombineOp"], _name)
