"""The GL factors that weight the stored colour in blending.

The values live in the C enumeration of the .pxd; the Python enumeration is built from them here.
"""
from collections import OrderedDict
from enum import IntEnum

# The .pxd already declares these names at C level, so the Python globals go in through the
# module dictionary.
_members = OrderedDict([
    ("zero", zero),
    ("one", one),
    ("source_color", source_color),
    ("one_minus_source_color", one_minus_source_color),
    ("destination_color", destination_color),
    ("one_minus_destination_color", one_minus_destination_color),
    ("source_alpha", source_alpha),
    ("one_minus_source_alpha", one_minus_source_alpha),
    ("destination_alpha", destination_alpha),
    ("one_minus_destination_alpha", one_minus_destination_alpha),
    ("constant_color", constant_color),
    ("one_minus_constant_color", one_minus_constant_color),
    ("constant_alpha", constant_alpha),
    ("one_minus_constant_alpha", one_minus_constant_alpha),
    ("source1_color", source1_color),
    ("one_minus_source1_color", one_minus_source1_color),
    ("source1_alpha", source1_alpha),
    ("one_minus_source1_alpha", one_minus_source1_alpha),
])
globals()["DestinationBlendingFactor"] = IntEnum("DestinationBlendingFactor", _members, module=__name__)
for _name in _members:
    globals()[_name] = getattr(globals()["DestinationBlendingFactor"], _name)
