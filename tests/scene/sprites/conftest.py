"""What the sprite tests share: the billboard list's fields as cimporting modules reach them, distance-
field test pictures, and one pass into a picking target."""
import os

import numpy as np
import pytest
from OpenGL import GL

from quallo.rectanglef import Rectanglef
from tests.cython_snippet import build_module
from tests.gl_queries import texture_image
from velk.image_file import write_png
from velk.opengl.buffers.offscreen_target import OffscreenTarget
from velk.opengl.camera import Camera
from velk.opengl.context import Context

# (field, byte offset, components) of SpriteVertex in record order; the attribute location is the index.
RECORD_FIELDS = [("_pos_min", 0, 2), ("_pos_max", 8, 2), ("_offset", 16, 2), ("_rotation", 24, 1),
                 ("_tex_min", 28, 2), ("_tex_max", 36, 2), ("_color", 44, 4), ("_outline_color", 60, 4),
                 ("_glow_color", 76, 4), ("_depth", 92, 1), ("_scale", 96, 1), ("_layer", 100, 1),
                 ("_id", 104, 1)]

FIELDS = """
from velk.scene.sprites.billboard_list cimport BillboardList, DynamicSpriteMeshStore, SpriteVertex

cdef SpriteVertex record
cdef char* base = <char*>&record
SIZE = sizeof(SpriteVertex)
OFFSETS = [%s]
SIZES = [%s]
""" % (", ".join("<char*>&record.%s - base" % name for name, _, _ in RECORD_FIELDS),
       ", ".join("sizeof(record.%s)" % name for name, _, _ in RECORD_FIELDS)) + """

from velk.scene.sprites.typeface_sheet cimport GlyphLine

def glyph_records(GlyphLine gl):
    return gl.vertices

def forget_packed_records(GlyphLine gl):
    gl.records.clear()

def store(BillboardList sprites):
    return sprites.mesh_store

def count(DynamicSpriteMeshStore store):
    return store.count

def program(BillboardList sprites):
    return sprites.program

def vertex_array(BillboardList sprites):
    return sprites.vertex_array

def attributes(BillboardList sprites):
    return [(a.buffer is sprites.mesh_store, a.location, a.components, a.gl_type, a.normalized,
             a.byte_offset, a.stride) for a in sprites.vertex_description.attributes]

def pass_setup(BillboardList sprites):
    setup = sprites.pass_setup
    return (setup.raster_config is sprites.raster_config, setup.program is sprites.program,
            setup.vertex_array is sprites.vertex_array)

def raster(BillboardList sprites):
    config = <object>sprites.raster_config
    blending = config.blending
    return dict(blend=blending.enabled, source_rgb=blending.source_rgb_factor,
                source_alpha=blending.source_alpha_factor, destination_rgb=blending.destination_rgb_factor,
                destination_alpha=blending.destination_alpha_factor, culling=config.facet_culling.enabled,
                depth_mask=config.depth_mask, depth_clamp=config.depth_clamp_enabled)

def sampler(BillboardList sprites):
    s = sprites.texture_sampler
    return (s.min_filter, s.mag_filter, s.wrap_s, s.wrap_t, s.max_anisotropy)
"""


@pytest.fixture(scope="session")
def fields(tmp_path_factory):
    return build_module("billboard_list_fields", FIELDS, tmp_path_factory.mktemp("billboard_list_fields"))


@pytest.fixture(scope="session")
def context():
    return Context()


def screen_camera(width, height):
    """A base camera: identity view-projection, so world x and y are normalised device coordinates."""
    return Camera(Rectanglef(0, 0, width, height))


# An asymmetric picture in a 64-pixel field: a bar down the left side and one along the top
# (boxes as left, bottom, right, top, from the lower-left corner).
BARS = [(8, 8, 20, 56), (20, 44, 56, 56)]


def field_image(width, height, boxes, padding=8.0):
    """RGBA pixels (rows bottom first) of the distance field of a union of boxes (left, bottom, right,
    top in pixels from the lower-left corner): white, alpha 0.5 on the edge and 1 / (2 * padding) per
    pixel of distance, rising inwards, as our font pages store it."""
    y, x = np.mgrid[0:height, 0:width] + 0.5
    distance = np.full((height, width), np.inf)
    for left, bottom, right, top in boxes:
        cx, cy, hx, hy = (left + right) / 2, (bottom + top) / 2, (right - left) / 2, (top - bottom) / 2
        qx, qy = np.abs(x - cx) - hx, np.abs(y - cy) - hy
        box = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0)) + np.minimum(np.maximum(qx, qy), 0)
        distance = np.minimum(distance, box)
    field = np.clip(0.5 - distance / (2.0 * padding), 0.0, 1.0)
    pixels = np.full((height, width, 4), 255, np.uint8)
    pixels[..., 3] = np.round(field * 255.0)
    return pixels


def write_image(path, pixels):
    height, width, channels = pixels.shape
    write_png(str(path), width, height, channels, np.ascontiguousarray(pixels).tobytes())
    return str(path)


class PickingPass:
    """A colour and id target; `run(draw)` clears both and the depth, calls draw() inside the pass and reads back."""

    saved = 0

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.target = OffscreenTarget(width, height)

    def run(self, draw):
        self.target.begin()
        GL.glClearBufferfv(GL.GL_COLOR, 0, [0, 0, 0, 0])
        GL.glClearBufferfv(GL.GL_COLOR, 1, [0, 0, 0, 0])
        # A depth clear obeys the depth mask, which the last draw may have left off: open it for
        # the clear only, so GL keeps what the draw context believes it holds.
        mask = GL.glGetBooleanv(GL.GL_DEPTH_WRITEMASK)
        GL.glDepthMask(GL.GL_TRUE)
        GL.glClearBufferfv(GL.GL_DEPTH, 0, [1.0])
        GL.glDepthMask(mask)
        try:
            draw()
        finally:
            self.target.end()
        # Rows from the top, as a picture is looked at.
        self.colors = texture_image(self.target.color_texture.gl_id, self.width, self.height)[::-1]
        self.ids = texture_image(self.target.id_texture.gl_id, self.width, self.height, format=GL.GL_RED,
                                 component_type=GL.GL_FLOAT, dtype=np.float32, channels=1)[::-1, :, 0]
        # SPRITE_PICTURES=directory keeps every pass as a picture, to look at what the tests drew.
        if os.environ.get("SPRITE_PICTURES"):
            PickingPass.saved += 1
            self.save(os.path.join(os.environ["SPRITE_PICTURES"], "pass_%03d.png" % PickingPass.saved))
        return self

    def save(self, path):
        """The colour image over black, for looking at."""
        rgb = self.colors[..., :3].astype(np.float32) * (self.colors[..., 3:] / 255.0)
        write_image(path, np.round(rgb).astype(np.uint8)[::-1])


@pytest.fixture(scope="session")
def typeface_fields(tmp_path_factory):
    """The typeface classes' fields as another module reads them through the declaration file."""
    from tests.scene.sprites.typefaces import FIELD_READER
    return build_module("typeface_fields", FIELD_READER, tmp_path_factory.mktemp("typeface_fields"))
