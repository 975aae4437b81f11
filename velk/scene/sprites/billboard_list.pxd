from quallo.math_structs cimport float2, float4

# One sprite or glyph: a quad drawn from one point, 108 bytes of packed 32-bit floats. It is also the
# vertex layout of the billboard program (stride 108), one attribute per field at locations 0 to 12
# in field order. The billboard list fills the positions in normalised device units; a glyph line
# fills them in pixels of the laid-out line, with `_offset` (0, 0).
cdef struct SpriteVertex:
    float2 _pos_min         # lower corner of the quad, relative to `_offset`
    float2 _pos_max         # upper corner of the quad, relative to `_offset`
    float2 _offset          # anchor point of the quad
    float _rotation
    float2 _tex_min         # texture coordinates at `_pos_min`
    float2 _tex_max         # texture coordinates at `_pos_max`
    float4 _color           # fill
    float4 _outline_color
    float4 _glow_color
    float _depth            # sort key: larger is farther and drawn earlier
    float _scale
    float _layer
    float _id               # pick id
