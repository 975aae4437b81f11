"""A frame of 10,000 glyphs as text labels (1,000 labels of 10 characters) through the billboard list,
beside plain C++ doing the same layout, record packing, sort, upload and draw.

Stages, each timed on its own and then as one frame:
- layout: GlyphLine.set_text on every label (glyph lookup, kerning, records in mapping form), against
  C++ filling packed records from a metrics table;
- placement: add_glyph_line for every label from a Cython loop (projection, one record per glyph into
  the store), against C++ writing the records into a reused vector;
- sort, upload, draw: BillboardList.draw (far-to-near sort, one glBufferData, one point draw,
  glFinish), against the same GL calls from C++ with the list's own program, vertex array and buffer.

Before timing, both sides place and draw the same frame: the uploaded bytes and the pixels must match.
Within a stage, velk and floor runs take turns; the best of each counts. The draw stage is llvmpipe
rasterising 10,000 quads on the CPU, the same work on both sides; which side runs first there moves
the figures by a few milliseconds either way.
"""
import gc
import os
import time

import numpy as np
from OpenGL import GL

from bench import billboard_frames, floor_billboards

LABELS = 1000
CHARACTERS = 10
WIDTH, HEIGHT = 1280, 720
SCALE = 0.25
COLORS = ((1.0, 1.0, 1.0, 1.0), (0.0, 0.0, 0.0, 1.0), (1.0, 0.6, 0.0, 0.5))
# Ten characters with kerning pairs among them ("AV", "To", "Ly", ...).
WORDS = ["AVATo Lyra", "Wavy Tokyo", "Paris Yell", "Quito Vale", "Ottawa Bay", "Kyiv Tower"]


def label_texts():
    return ["%s" % WORDS[i % len(WORDS)][:CHARACTERS - 3] + "%03d" % (i % 1000) for i in range(LABELS)]


class Scene:
    """The typeface, camera, labels, billboard list and target both sides work with."""

    def __init__(self):
        from quallo.rectanglef import Rectanglef
        from quallo.vector2 import Vector2
        from quallo.vector3 import Vector3
        from quallo.vector4f import Vector4f
        from velk.host import OrbitCamera
        from velk.opengl.buffers.frame_buffer import FrameBuffer
        from velk.opengl.buffers.texture import TextureParameters2D
        from velk.opengl.context import Context
        from velk.resource import get_path
        from velk.scene.sprites.billboard_list import BillboardList
        from velk.scene.sprites.typeface_sheet import GlyphLine, TypefaceSheet

        self.sheet = TypefaceSheet()
        self.sheet.load_file(get_path("fonts\\dejavu_sans.fnt"))
        self.texture = self.sheet.textures[0]
        self.camera = OrbitCamera(Rectanglef(0, 0, WIDTH, HEIGHT))
        self.camera.update()
        self.view_projection = self.camera.view_projection.to_list()
        self.texts = [(WORDS[i % len(WORDS)][:CHARACTERS - 3] + "%03d" % i)[:CHARACTERS] for i in range(LABELS)]
        self.anchors = self.grid_anchors()
        self.anchor_vectors = [Vector3(*anchor) for anchor in self.anchors]
        colors = [Vector4f(*c) for c in COLORS]
        self.lines = [GlyphLine(self.sheet, text, SCALE, *colors) for text in self.texts]
        self.pixel_offset = Vector2(0, 0)
        self.sprites = BillboardList()
        self.context = Context()
        self.floor = floor_billboards.Labels(self.sheet, self.texts, self.anchors, SCALE, COLORS)
        self.floor.lay_out()
        self.target = FrameBuffer(WIDTH, HEIGHT)
        self.target.setup()
        self.target.add_color_attachment("color", TextureParameters2D.NEAREST_CLAMP, GL.GL_RGBA8, GL.GL_RGBA,
                                         GL.GL_UNSIGNED_BYTE)

    def grid_anchors(self):
        """World points whose projections fill the viewport in 20 columns and 50 rows, at depths that
        differ from label to label."""
        matrix = np.array(self.view_projection).reshape(4, 4).T
        inverse = np.linalg.inv(matrix)
        columns = 20
        rows = LABELS // columns
        anchors = []
        for index in range(LABELS):
            row, column = divmod(index, columns)
            device = np.array([-0.95 + 1.9 * (column + 0.5) / columns, -0.95 + 1.9 * (row + 0.5) / rows,
                               0.9 + 0.0001 * index, 1.0])
            world = inverse @ device
            anchors.append(tuple(world[:3] / world[3]))
        return anchors

    # The stages, velk and floor.
    def velk_lay_out(self):
        billboard_frames.lay_out(self.lines, self.texts)

    def floor_lay_out(self):
        self.floor.lay_out()

    def velk_place(self):
        billboard_frames.place(self.sprites, self.lines, self.anchor_vectors, self.camera, self.pixel_offset)

    def floor_place(self):
        self.floor.place(self.view_projection, WIDTH, HEIGHT)

    def velk_draw(self):
        billboard_frames.draw(self.sprites, self.context, self.camera, self.texture)

    def floor_draw(self):
        self.floor.draw(self.sprites, self.texture.gl_id)

    def fresh_start(self):
        """Forget the context's shadow (the floor changes GL behind it) and let queued work finish."""
        self.context.reset_state()
        GL.glFinish()

    def frame_after(self, place, draw):
        self.fresh_start()
        GL.glClearColor(0, 0, 0, 0)
        GL.glClear(GL.GL_COLOR_BUFFER_BIT)
        place()
        draw()
        GL.glBindBuffer(GL.GL_ARRAY_BUFFER, self.sprites_buffer())
        size = int(GL.glGetBufferParameteriv(GL.GL_ARRAY_BUFFER, GL.GL_BUFFER_SIZE))
        uploaded = GL.glGetBufferSubData(GL.GL_ARRAY_BUFFER, 0, size)
        GL.glBindBuffer(GL.GL_ARRAY_BUFFER, 0)
        return bytes(uploaded), GL.glReadPixels(0, 0, WIDTH, HEIGHT, GL.GL_RGBA, GL.GL_UNSIGNED_BYTE)

    def sprites_buffer(self):
        return billboard_frames.buffer_name(self.sprites)

    def check_same_frame(self):
        velk_bytes, velk_pixels = self.frame_after(self.velk_place, self.velk_draw)
        floor_bytes, floor_pixels = self.frame_after(self.floor_place, self.floor_draw)
        if len(velk_bytes) != 108 * LABELS * CHARACTERS:
            raise AssertionError("velk uploaded %d bytes for %d glyphs" % (len(velk_bytes), LABELS * CHARACTERS))
        if velk_bytes != floor_bytes:
            raise AssertionError("the floor does not upload the records velk uploads")
        if velk_pixels != floor_pixels:
            raise AssertionError("the floor does not draw the pixels velk draws")
        inked = np.frombuffer(velk_pixels, np.uint8).reshape(HEIGHT, WIDTH, 4)[..., 3] > 127
        if not 0.02 < inked.mean() < 0.5:
            raise AssertionError("the labels cover %.1f%% of the frame" % (100 * inked.mean()))
        if os.environ.get("BILLBOARD_PICTURE"):
            from velk.image_file import write_png
            write_png(os.environ["BILLBOARD_PICTURE"], WIDTH, HEIGHT, 4, velk_pixels)


def best_times(scene, steps, repeats):
    """The best time of each (prepare, step) pair; the steps take turns, one untimed run of each first.
    `prepare` runs untimed right before its step."""
    best = [float("inf")] * len(steps)
    gc.collect()
    gc.disable()
    try:
        for repeat in range(repeats + 1):
            for index, (prepare, step) in enumerate(steps):
                scene.fresh_start()
                prepare()
                GL.glFinish()
                start = time.perf_counter()
                step()
                if repeat:
                    best[index] = min(best[index], time.perf_counter() - start)
    finally:
        gc.enable()
    return best


def nothing():
    pass


def run(repeats):
    scene = Scene()
    scene.target.begin()
    try:
        scene.check_same_frame()
        def warm_velk_place():
            """One untimed placement first, so that both sides place from warm caches."""
            billboard_frames.reset(scene.sprites)
            scene.velk_place()
            billboard_frames.reset(scene.sprites)

        cases = [
            ("layout: GlyphLine.set_text", (nothing, scene.velk_lay_out), (nothing, scene.floor_lay_out)),
            ("placement: add_glyph_line, Cython loop", (warm_velk_place, scene.velk_place),
             (scene.floor_place, scene.floor_place)),
            ("sort, upload, draw: BillboardList.draw", (scene.velk_place, scene.velk_draw),
             (scene.floor_place, scene.floor_draw)),
        ]
        glyphs = LABELS * CHARACTERS
        total, floor_total = 0.0, 0.0
        # Each stage is timed on its own: a stage that churns memory (the layout builds 10,000
        # mappings) would otherwise slow down whichever side runs after it.
        for name, velk, floor in cases:
            seconds, floor_seconds = best_times(scene, [velk, floor], repeats)
            total += seconds
            floor_total += floor_seconds
            yield ("%d glyphs, %s" % (glyphs, name), seconds, floor_seconds)
        yield ("%d glyphs, whole frame (the three stages)" % glyphs, total, floor_total)
    finally:
        scene.fresh_start()
        scene.target.end()
