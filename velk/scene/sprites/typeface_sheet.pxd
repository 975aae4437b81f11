from quallo.vector2f cimport Vector2f
from quallo.vector4f cimport Vector4f
from velk.opengl.buffers.record_array cimport RecordArray


cdef class Glyph:
    cdef readonly int id
    cdef int x
    cdef int y
    cdef readonly int width
    cdef readonly int height
    cdef int xoffset
    cdef int yoffset
    cdef int xadvance
    cdef int page
    cdef int chnl
    cdef readonly float u
    cdef readonly float v
    cdef readonly float u2
    cdef readonly float v2
    # 65536 amounts indexed by the code of the character that follows, so a lookup never searches.
    # Until the glyph's first non-zero pair this is one read-only table of zeros that all glyphs share;
    # that set_kerning gives the glyph a table of its own, freed with the glyph. Read it, never write it.
    cdef const signed char* kerning

    # MemoryError when the glyph's own table cannot be had.
    cpdef int set_kerning(self, int ch, int value) except -1
    cpdef int get_kerning(self, int ch)


cdef class TypefaceSheet:
    cdef readonly list textures
    cdef float padding[4]
    cdef float vertical_padding
    cdef readonly float line_height
    cdef float cap_height
    cdef float base
    cdef float cap_offset
    cdef float descent
    cdef float line_advance
    cdef float space_width
    cdef readonly dict glyphs
    cdef int y_flipped

    cpdef Glyph get_first_glyph(self)
    cpdef Glyph get_glyph_by_str(self, str character)
    cpdef Glyph get_glyph_by_char(self, char character)
    cpdef void load_file(self, file_path) except *


cdef class GlyphLine:
    cdef list glyphs
    cdef TypefaceSheet font
    cdef Vector2f scaling
    cdef Vector4f color
    cdef Vector4f outline_color
    cdef Vector4f glow_color
    cdef list vertices
    cdef readonly double width
    cdef readonly double height
    cdef readonly double offset_x
    cdef readonly double offset_y
    # The records of `vertices` again, packed as SpriteVertex structs, so that the billboard list
    # places a line without reading its mappings back. set_text writes both together; nothing else
    # writes either.
    cdef RecordArray records

    cpdef void set_text(self, str text) except *
