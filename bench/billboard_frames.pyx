"""A frame of text labels through velk, in Cython loops as a host's label layer would be written."""
from quallo.vector2 cimport Vector2
from velk.opengl.gl cimport glFinish
from velk.scene.sprites.billboard_list cimport BillboardList
from velk.scene.sprites.typeface_sheet cimport GlyphLine


def lay_out(list lines, list texts):
    """set_text on every line."""
    cdef Py_ssize_t i
    for i in range(len(lines)):
        (<GlyphLine>lines[i]).set_text(texts[i])


def place(BillboardList sprites not None, list lines, list anchors, camera, Vector2 pixel_offset not None):
    """Every line centred on its anchor; line i takes the pick id i + 1."""
    cdef Py_ssize_t i
    for i in range(len(lines)):
        sprites.add_glyph_line(lines[i], camera, anchors[i], pixel_offset, 0.0, 0.0, <float>(i + 1))


def draw(BillboardList sprites not None, context, camera, texture):
    """Sort, upload and draw the frame; ends with glFinish."""
    sprites.draw(context, camera, texture)
    glFinish()


def reset(BillboardList sprites not None):
    """Forget the records placed so far, as a draw does."""
    sprites.mesh_store.flush()


def buffer_name(BillboardList sprites not None):
    """The GL buffer the list uploads its records to."""
    return sprites.mesh_store._gl_id
