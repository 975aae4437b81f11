"""Typefaces drawn from page images: glyphs with kerning, sheets loaded from a descriptor, and lines of
text laid out into sprite records.

Texture rows. A descriptor counts a glyph's rectangle from the first (top) row of its page image, and
`Glyph.compute_texture_coordinates` keeps that count; our textures hold images bottom row first, as GL
samples them (velk.image_file). `TypefaceSheet.load_file` turns every glyph's v and v2 into GL's
convention right after computing them, and nothing else does, so the records of a glyph line carry
texture coordinates that a shader samples as given and text stands upright.
"""
cimport cython
from libc.math cimport isfinite
from libc.stdlib cimport calloc, free

import io
import os

from quallo.vector2f cimport Vector2f
from quallo.vector4f cimport Vector4f
from velk.opengl.buffers.record_array cimport RecordArray
from velk.data_file cimport not_utf8, read_regular_file
from velk.opengl.buffers.texture cimport Texture2D
from velk.scene.sprites.billboard_list cimport SpriteVertex
from velk.scene.sprites.shell_words cimport split_words

from velk.opengl.buffers.texture import TextureParameters2D

cdef extern from *:
    """
    // Const, so it lies in read-only memory: a write through a glyph that has no table of its own
    // faults at once instead of giving every glyph that kerning.
    static const signed char velk_no_kerning[65536] = {0};
    """
    const signed char NO_KERNING "velk_no_kerning"[65536]

# Capitals tried in this order for the cap height: the first one the sheet has gives it.
cdef str CAP_HEIGHT_PROBE = "MNBDCEFKAGHIJLOPQRSTUVWXYZ"

# Stand-ins, in this order, for a character the sheet has no glyph for.
cdef tuple REPLACEMENT_CHARACTERS = ("\ufffd", "?")

# No page image reaches this many texels along a side; descriptor sizes beyond it are refused.
cdef int MAX_TEXELS = 65536

# The ten keys a character line may give, which are the glyph constructor's parameters.
cdef tuple RECTANGLE_KEYS = ("x", "y", "width", "height")
cdef tuple PLACEMENT_KEYS = ("xoffset", "yoffset", "xadvance")


@cython.auto_pickle(False)
cdef class Glyph:
    """One character of a typeface sheet: its rectangle in a page image, its placement from the pen,
    its advance, its texture coordinates and the kerning applied before each following character.

    Sizes are in texels of the page image; the rectangle's `y` counts from the image's first row.
    A glyph without kerning pairs shares one table of zeros with all others: a descriptor holds many
    more glyphs than pairs, and 64 KiB each would make a large character set cost gigabytes.
    """

    def __cinit__(self, *args, **kwargs):
        self.kerning = &NO_KERNING[0]

    def __dealloc__(self):
        if self.kerning != &NO_KERNING[0]:
            free(<void*>self.kerning)

    def __init__(self, int id=0, int x=0, int y=0, int width=0, int height=0, xoffset=0, yoffset=0,
                 xadvance=0, page=0, chnl=0):
        """Glyph(int id=0, int x=0, int y=0, int width=0, int height=0, xoffset=0, yoffset=0, xadvance=0,
        page=0, chnl=0)

        Every value omitted is 0; the last five also accept strings holding an integer."""
        self.id = id
        self.x = x
        self.y = y
        self.width = width
        self.height = height
        self.xoffset = int(xoffset)
        self.yoffset = int(yoffset)
        self.xadvance = int(xadvance)
        self.page = int(page)
        self.chnl = int(chnl)

    def __repr__(self):
        return "<Glyph %d: %d x %d at (%d, %d) of page %d>" % (self.id, self.width, self.height, self.x,
                                                                self.y, self.page)

    cpdef int set_kerning(self, int ch, int value) except -1:
        """Store the low 8 bits of `value` as the kerning before character code `ch` (0..65535; other
        codes are ignored). Returns 0."""
        cdef signed char* own
        if not 0 <= ch <= 0xFFFF:
            return 0
        if self.kerning == &NO_KERNING[0]:
            if value & 0xFF == 0:
                return 0    # what the shared table holds already
            own = <signed char*>calloc(65536, sizeof(signed char))
            if own == NULL:
                raise MemoryError("no memory for the kerning table of glyph %d" % self.id)
            self.kerning = own
        (<signed char*>self.kerning)[ch] = <signed char>(value & 0xFF)
        return 0

    cpdef int get_kerning(self, int ch):
        """The kerning before character code `ch`, -128..127; 0 where none was set or `ch` lies outside
        0..65535."""
        if 0 <= ch <= 0xFFFF:
            return self.kerning[ch]
        return 0

    def compute_texture_coordinates(self, bint flip, float texture_width, float texture_height):
        """u and u2 from the rectangle's left and right edges; v and v2 from its edges counted from the
        image's first row: without `flip` v is the far edge and v2 the near one, with `flip` the reverse.
        A zero size raises ZeroDivisionError (a zero height after u and u2 are set)."""
        self.u = self.x / <double>texture_width
        self.u2 = (<double>self.x + self.width) / <double>texture_width
        cdef double near = self.y / <double>texture_height
        cdef double far = (<double>self.y + self.height) / <double>texture_height
        if flip:
            self.v, self.v2 = near, far
        else:
            self.v, self.v2 = far, near


@cython.auto_pickle(False)
cdef class _Located:
    """Where in a descriptor a step is: the file, and the line (from 1) or 0 for the file as a whole."""
    cdef str path
    cdef int line

    def __cinit__(self, str path):
        self.path = path
        self.line = 0

    cdef object error(self, error):
        """An exception of the same class as `error` whose message starts with the file and line."""
        where = self.path if self.line == 0 else "%s, line %d" % (self.path, self.line)
        if isinstance(error, KeyError) and len(error.args) == 1:
            message = "%s: no %r" % (where, error.args[0])
        else:
            message = "%s: %s" % (where, error)
        try:
            if isinstance(error, OSError) and error.errno is not None:
                return type(error)(error.errno, "%s: %s" % (where, error.strerror), error.filename)
            return type(error)(message)
        except Exception:
            # A class that is not built from one message keeps its own; the traceback still shows where.
            return error


cdef tuple _split_line(str line):
    """(keyword, tokens) of a descriptor line: trimmed, cut at its first space, the rest split as a
    POSIX shell splits words (quotes group, a backslash escapes), which runs nothing."""
    keyword, rest = line.strip().split(" ", 1)
    return keyword, split_words(rest)


cdef dict _text_values(str line):
    """The key=value pairs of an info, common or page line, values as text."""
    return dict(token.split("=") for token in _split_line(line)[1])


cdef dict _integer_values(str line):
    """The key=value pairs of a character or kerning line, values as integers."""
    cdef dict values = {}
    for token in _split_line(line)[1]:
        parts = token.split("=")
        values[parts[0]] = int(parts[1])
    return values


cdef float _metric(dict values, str key, bint is_size) except? -1:
    """A line metric as a 32-bit float: finite and within -MAX_TEXELS..MAX_TEXELS, where the metrics'
    sums and their truncation to whole texels stay exact; a size must not be negative either."""
    cdef double value = float(values[key])
    if not isfinite(value) or abs(value) > MAX_TEXELS or (is_size and value < 0):
        raise ValueError("%s %s is no usable size" % (key, values[key]))
    return <float>value


cdef void _check_character(dict values) except *:
    for key in RECTANGLE_KEYS:
        if not 0 <= values.get(key, 0) <= MAX_TEXELS:
            raise ValueError("%s=%s is no usable size" % (key, values[key]))
    for key in PLACEMENT_KEYS:
        if not -MAX_TEXELS <= values.get(key, 0) <= MAX_TEXELS:
            raise ValueError("%s=%s is no usable size" % (key, values[key]))


@cython.auto_pickle(False)
cdef class TypefaceSheet:
    """A typeface whose characters are rectangles in page images, loaded from a descriptor.

    `load_file` may be called more than once: each descriptor's pages are appended to `textures`, and
    its characters' page numbers index its own pages. Glyph texture coordinates follow GL's rows,
    bottom first (see the module's documentation); `load_file` converts them.
    """

    def __cinit__(self, *args, **kwargs):
        self.textures = []
        self.cap_height = 1.0
        self.glyphs = {}

    cpdef Glyph get_first_glyph(self):
        """The glyph of the first character code the sheet received; IndexError on an empty sheet."""
        for glyph in self.glyphs.values():
            return glyph
        raise IndexError("list index out of range")

    cpdef Glyph get_glyph_by_str(self, str character):
        """The glyph of a one-character string, or None."""
        # Only a string: a code point given as a number would otherwise pass as its character.
        cdef Py_UCS4 code = character
        return self.glyphs.get(<int>code)

    cpdef Glyph get_glyph_by_char(self, char character):
        """The glyph under a code of -128..127, or None."""
        return self.glyphs.get(<int>character)

    cpdef void load_file(self, file_path) except *:
        """Read a typeface descriptor, load its page images as textures and add its glyphs and kerning.

        Every error names the descriptor and, where one line is at fault, that line; what was loaded
        before it stays in the sheet.
        """
        cdef str path = os.fsdecode(os.fspath(file_path))
        cdef _Located where = _Located(path)
        # Outside the locating below: whatever refuses the file names it already.
        cdef bytes data = read_regular_file(path)
        try:
            _read_descriptor(self, path, _descriptor_lines(data, where), where)
        except Exception as error:
            located = where.error(error)
            if located is error:
                raise
            raise located from error


cdef list _descriptor_lines(bytes data, _Located where):
    """The lines of a descriptor's UTF-8 text as a text file reads them: ends kept, a CR LF or a lone CR
    read as a line feed."""
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as error:
        where.line, problem = not_utf8(data, error)
        raise ValueError(problem) from None
    return io.StringIO(text, newline=None).readlines()


cdef void _read_descriptor(TypefaceSheet sheet, str path, list lines, _Located where) except *:
    """The steps of `TypefaceSheet.load_file` after the descriptor's lines are read."""
    cdef str folder = os.path.dirname(path)
    cdef int first_page = len(sheet.textures)
    # This descriptor's character codes, with their line and page, to check once every page is in.
    cdef dict loaded = {}
    cdef Glyph glyph, space
    cdef int i
    cdef float height

    if len(lines) < 2:
        raise IndexError("list index out of range: an info line and a common line come first")
    where.line = 1
    info = _text_values(lines[0])
    numbers = info["padding"].split(",")
    for i in range(4):
        where.line = 1
        # A font tool's negative padding only moves the metrics.
        sheet.padding[i] = _metric({"padding": numbers[i]}, "padding", False)
    sheet.vertical_padding = sheet.padding[0] + sheet.padding[2]

    where.line = 2
    common = _text_values(lines[1])
    sheet.line_height = _metric(common, "lineHeight", True)
    sheet.base = _metric(common, "base", False)
    sheet.descent = 0.0

    for i, line in enumerate(lines):
        where.line = i + 1
        if line.startswith("page "):
            # Relative to the descriptor's folder; an absolute name or one into a sibling folder is
            # taken as written, since asset trees share page images between typefaces.
            sheet.textures.append(Texture2D.from_file(os.path.join(folder, _text_values(line)["file"]),
                                                     TextureParameters2D.LINEAR_MIPMAP_CLAMP))
        elif line.startswith("char "):
            values = _integer_values(line)
            _check_character(values)
            glyph = Glyph(**values)
            loaded[glyph.id] = (i + 1, glyph.page)
            glyph.page += first_page
            glyph.yoffset = -(glyph.height + glyph.yoffset)
            # A repeated code keeps its place in the dict; only the glyph changes.
            sheet.glyphs[glyph.id] = glyph
            if glyph.width > 0 and glyph.height > 0:
                sheet.descent = min(sheet.descent, glyph.yoffset + sheet.base)
        elif line.startswith("kerning "):
            values = _integer_values(line)
            first, second = values["first"], values["second"]
            if 0 <= first <= 0xFFFF and 0 <= second <= 0xFFFF and first in sheet.glyphs:
                sheet.glyphs[first].set_kerning(second, values["amount"])
    where.line = 0
    sheet.descent = sheet.descent + sheet.padding[2]

    space = sheet.get_glyph_by_str(" ")
    if space is None:
        space = Glyph(id=32)
        source = sheet.get_glyph_by_str("l")
        space.xadvance = (source if source is not None else sheet.get_first_glyph()).xadvance
        sheet.glyphs[32] = space
    if space.width == 0:
        space.width = <int>(<float>space.xadvance + sheet.padding[1] + sheet.padding[3])
        space.xoffset = <int>(-sheet.padding[1])
    sheet.space_width = space.width

    for character in CAP_HEIGHT_PROBE:
        glyph = sheet.get_glyph_by_char(ord(character))
        if glyph is not None:
            sheet.cap_height = glyph.height
            break
    else:
        height = sheet.cap_height
        for glyph in sheet.glyphs.values():
            if glyph.width != 0 and glyph.height != 0 and glyph.height > height:
                height = glyph.height
        sheet.cap_height = height
    sheet.cap_height = sheet.cap_height - sheet.vertical_padding
    sheet.cap_offset = sheet.base - sheet.cap_height
    sheet.line_advance = -sheet.line_height

    cdef int pages = len(sheet.textures) - first_page
    cdef Texture2D texture
    for glyph in sheet.glyphs.values():
        if glyph.id in loaded:
            where.line, page = loaded[glyph.id]
            if not 0 <= page < pages:
                raise IndexError("page %d does not exist: the descriptor has %d page%s"
                                 % (page, pages, "" if pages == 1 else "s"))
        else:
            where.line = 0
        # A rectangle reaching past its page is kept: its coordinates leave 0..1, sampling clamps
        # them to the page's edge, and that costs the one glyph its looks and nothing else.
        texture = sheet.textures[glyph.page]
        glyph.compute_texture_coordinates(sheet.y_flipped, texture.width, texture.height)
        # The one place where rows counted from the image's top become GL's rows, bottom first.
        glyph.v = <float>(1.0 - <double>glyph.v)
        glyph.v2 = <float>(1.0 - <double>glyph.v2)


cdef Glyph _drawn_glyph(TypefaceSheet font, Glyph glyph, Py_UCS4 character, Py_ssize_t position):
    """The glyph a line draws for a character: its own, else the sheet's first replacement character."""
    if glyph is not None:
        return glyph
    for replacement in REPLACEMENT_CHARACTERS:
        glyph = font.get_glyph_by_str(replacement)
        if glyph is not None:
            return glyph
    raise ValueError("the typeface has no glyph for %r (position %d) and no replacement character"
                     % (character, position))


@cython.auto_pickle(False)
cdef class GlyphLine:
    """One line of text laid out with a typeface sheet into sprite records (mapping form), in pixels of
    the line's own frame: x right, y up, the top of the line at y = 0.

    A character the sheet has no glyph for keeps None in the line's glyphs and is drawn with the
    sheet's replacement character U+FFFD or, lacking that, "?"; a sheet with neither raises ValueError.
    """

    def __cinit__(self, *args, **kwargs):
        self.records = RecordArray(sizeof(SpriteVertex))

    def __init__(self, TypefaceSheet font not None, str text not None, float scaling,
                 Vector4f color not None, Vector4f outline_color not None, Vector4f glow_color not None):
        """GlyphLine(TypefaceSheet font, str text, float scaling, Vector4f color, Vector4f outline_color,
        Vector4f glow_color)

        Lay `text` out with `font` at `scaling` times its size; the records take the three colours."""
        self.glyphs = []
        self.font = font
        self.scaling = Vector2f(scaling, scaling)
        self.color = color
        self.outline_color = outline_color
        self.glow_color = glow_color
        self.set_text(text)

    cpdef void set_text(self, str text) except *:
        """Lay `text` out anew with the line's sheet, scale and colours."""
        if text is None:
            raise TypeError("Expected str, got NoneType")
        # A line made without __init__ has no sheet, scale or colours to lay anything out with.
        if (self.font is None or self.scaling is None or self.color is None or self.outline_color is None
                or self.glow_color is None):
            raise TypeError("GlyphLine.set_text: the line has no typeface sheet, scale and colours; it was "
                            "made without __init__")
        self.vertices = []
        self.records.clear()
        self.glyphs = []
        cdef Py_UCS4 character
        for character in text:
            self.glyphs.append(self.font.get_glyph_by_str(character))
        cdef list drawn = [_drawn_glyph(self.font, self.glyphs[i], text[i], i) for i in range(len(self.glyphs))]

        cdef double s = self.scaling.data.x
        cdef Glyph glyph = drawn[0]
        cdef Glyph previous
        cdef double x = -<double>glyph.xoffset * s - self.font.padding[1]
        cdef double left, bottom
        cdef float min_x = 0.0, min_y = 0.0, max_x = 0.0, max_y = 0.0
        cdef SpriteVertex record
        record._offset.x = record._offset.y = 0.0
        record._rotation = 0.0
        record._color = self.color.data
        record._outline_color = self.outline_color.data
        record._glow_color = self.glow_color.data
        record._depth = 0.0
        record._scale = <float>s
        record._layer = 0.0
        record._id = 0.0
        cdef Py_ssize_t i
        for i in range(len(drawn)):
            glyph = drawn[i]
            if i > 0:
                previous = drawn[i - 1]
                x += (<double>previous.xadvance + previous.get_kerning(glyph.id)) * s
            left = x + glyph.xoffset * s
            bottom = glyph.yoffset * s
            record._pos_min.x = <float>left
            record._pos_min.y = <float>bottom
            record._pos_max.x = <float>(left + glyph.width * s)
            record._pos_max.y = <float>(bottom + glyph.height * s)
            record._tex_min.x = glyph.u
            record._tex_min.y = glyph.v
            record._tex_max.x = glyph.u2
            record._tex_max.y = glyph.v2
            if record._pos_min.x < min_x:
                min_x = record._pos_min.x
            if record._pos_min.y < min_y:
                min_y = record._pos_min.y
            if record._pos_max.x > max_x:
                max_x = record._pos_max.x
            if record._pos_max.y > max_y:
                max_y = record._pos_max.y
            self.vertices.append(record)
            self.records.push(&record)
        self.width = max_x - min_x
        self.height = max_y - min_y
        self.offset_x = <float>(max_x + min_x) * 0.5
        self.offset_y = <float>(max_y + min_y) * 0.5
