"""The plain C++ text labels (bench/floor/floor_billboards.*), callable from the benchmarks.

The floor reads the same typeface as velk (metrics copied out of a loaded TypefaceSheet) and draws
with the billboard list's own program, vertex array, buffer and sampler, so both sides draw alike.
"""
from libcpp.vector cimport vector

from velk.opengl.gl cimport GLuint
from velk.scene.sprites.billboard_list cimport BillboardList
from velk.scene.sprites.typeface_sheet cimport Glyph, TypefaceSheet


cdef extern from "floor_billboards.h" namespace "floor_billboards" nogil:
    cdef cppclass Record:
        float depth
    cdef cppclass GlyphMetrics:
        int xoffset, yoffset, width, height, xadvance
        float u, v, u2, v2
        bint present
    cdef cppclass Font:
        GlyphMetrics glyphs[256]
        signed char kerning[256][256]
        float padding_left
    cdef cppclass Line:
        vector[Record] records
        double offset_x, offset_y
    cdef cppclass Colors:
        float color[4]
        float outline_color[4]
        float glow_color[4]
    cdef cppclass DrawObjects:
        GLuint program, vertex_array, buffer, sampler, texture
    void lay_out(const Font& font, const unsigned char* text, int length, float scale, const Colors& colors,
                 Line& line)
    void place(const double* view_projection, double width, double height, const Line* lines,
               const double* anchors, int count, vector[Record]& frame)
    void sort_upload_draw(vector[Record]& frame, const DrawObjects& objects)


cdef class Labels:
    """Lines of text, their anchors and one frame's records, on the C++ side."""
    cdef Font* font
    cdef vector[Line] lines
    cdef vector[double] anchors
    cdef vector[Record] frame
    cdef Colors colors
    cdef list texts
    cdef float scale

    def __cinit__(self, TypefaceSheet sheet not None, list texts, anchors, float scale, colors):
        cdef Glyph glyph
        cdef GlyphMetrics* metrics
        cdef int code, other, i
        self.font = new Font()
        for code in range(256):
            self.font.glyphs[code].present = False
            glyph = sheet.glyphs.get(code)
            if glyph is None:
                continue
            metrics = &self.font.glyphs[code]
            metrics.xoffset, metrics.yoffset, metrics.xadvance = glyph.xoffset, glyph.yoffset, glyph.xadvance
            metrics.width, metrics.height = glyph.width, glyph.height
            metrics.u, metrics.v, metrics.u2, metrics.v2 = glyph.u, glyph.v, glyph.u2, glyph.v2
            metrics.present = True
            for other in range(256):
                self.font.kerning[code][other] = glyph.kerning[other]
        self.font.padding_left = sheet.padding[1]
        for i in range(4):
            self.colors.color[i] = colors[0][i]
            self.colors.outline_color[i] = colors[1][i]
            self.colors.glow_color[i] = colors[2][i]
        self.texts = [text.encode("latin-1") for text in texts]
        self.lines.resize(len(texts))
        for anchor in anchors:
            self.anchors.push_back(anchor[0])
            self.anchors.push_back(anchor[1])
            self.anchors.push_back(anchor[2])
        self.scale = scale

    def __dealloc__(self):
        del self.font

    def lay_out(self):
        """Lay every line out anew."""
        cdef int i
        cdef bytes text
        for i in range(self.lines.size()):
            text = self.texts[i]
            lay_out(self.font[0], <const unsigned char*><char*>text, len(text), self.scale, self.colors,
                    self.lines[i])

    def place(self, view_projection, double width, double height):
        """Place every line around its anchor into the frame."""
        cdef double m[16]
        for i in range(16):
            m[i] = view_projection[i]
        place(m, width, height, self.lines.data(), self.anchors.data(), <int>self.lines.size(), self.frame)
        return self.frame.size()

    def draw(self, BillboardList sprites not None, GLuint texture):
        """Sort, upload and draw the frame with the list's GL objects."""
        cdef DrawObjects objects
        objects.program = sprites.program.gl_id
        objects.vertex_array = sprites.vertex_array.gl_id
        objects.buffer = sprites.mesh_store._gl_id
        objects.sampler = sprites.texture_sampler.gl_id
        objects.texture = texture
        sort_upload_draw(self.frame, objects)
