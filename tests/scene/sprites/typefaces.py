"""Small typefaces written for a test, and a view of the typeface classes' fields without properties."""
import numpy as np
from PIL import Image

HEADER = ['info face="Test" size=16 bold=0 padding=0,0,0,0 spacing=0,0',
          "common lineHeight=20 base=16 scaleW=64 scaleH=32 pages=1",
          'page id=0 file="page.png"']


def write_typeface(folder, lines, pages=None, name="face.fnt"):
    """Write a descriptor of `lines` and its page images into `folder`; `pages` maps file names to an
    image size or to a (height, width) uint8 array of grey levels, first row at the top as files hold
    them. Returns the descriptor's path."""
    folder.mkdir(parents=True, exist_ok=True)
    for file_name, page in (pages if pages is not None else {"page.png": (64, 32)}).items():
        if isinstance(page, tuple):
            page = np.zeros((page[1], page[0]), dtype=np.uint8)
        Image.fromarray(np.stack([page, page], axis=-1), "LA").save(str(folder / file_name))
    path = folder / name
    path.write_text("\n".join(lines) + "\n")
    return str(path)


FIELD_READER = """
from velk.scene.sprites.typeface_sheet cimport Glyph, GlyphLine, TypefaceSheet

def sheet_fields(TypefaceSheet s):
    return dict(padding=[s.padding[i] for i in range(4)], vertical_padding=s.vertical_padding,
                line_height=s.line_height, cap_height=s.cap_height, base=s.base, cap_offset=s.cap_offset,
                descent=s.descent, line_advance=s.line_advance, space_width=s.space_width,
                y_flipped=s.y_flipped)

def glyph_fields(Glyph g):
    return dict(x=g.x, y=g.y, xoffset=g.xoffset, yoffset=g.yoffset, xadvance=g.xadvance, page=g.page,
                chnl=g.chnl)

def kerning_table(Glyph g):
    return <size_t>g.kerning

def kerning_at(Glyph g, int code):
    # The amount as a cimporting module reads it: one index into the table.
    return g.kerning[code]

def line_fields(GlyphLine line):
    return dict(glyphs=line.glyphs, vertices=line.vertices, font=line.font, scaling=line.scaling,
                color=line.color, outline_color=line.outline_color, glow_color=line.glow_color)
"""

