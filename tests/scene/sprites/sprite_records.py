"""Sprite records for tests: the mapping form field by field, numbered records whose every float
differs, and the records a store has uploaded, read back from its GL buffer."""
import struct

from OpenGL import GL

from tests.gl_queries import buffer_bytes

FIELDS = [("_pos_min", "xy"), ("_pos_max", "xy"), ("_offset", "xy"), ("_rotation", None), ("_tex_min", "xy"),
          ("_tex_max", "xy"), ("_color", "xyzw"), ("_outline_color", "xyzw"), ("_glow_color", "xyzw"),
          ("_depth", None), ("_scale", None), ("_layer", None), ("_id", None)]
DEPTH_INDEX = 23


def record(floats):
    """The mapping form of the record whose 27 floats are `floats`, in field order."""
    values = iter(floats)
    return {name: (next(values) if keys is None else {key: next(values) for key in keys}) for name, keys in FIELDS}


def floats_of(mapping):
    out = []
    for name, keys in FIELDS:
        out.extend([mapping[name]] if keys is None else [mapping[name][key] for key in keys])
    return out


def numbered(n, depth=None):
    """Record n: float i holds n * 100 + i, so every field of every record differs; depth optional."""
    floats = [n * 100.0 + i for i in range(27)]
    if depth is not None:
        floats[DEPTH_INDEX] = depth
    return record(floats)


def uploaded(store):
    data = buffer_bytes(GL.GL_ARRAY_BUFFER, store.gl_id)
    return [list(struct.unpack_from("<27f", data, offset)) for offset in range(0, len(data), 108)]
