"""Draws per second through the draw context, beside the same GL calls issued from plain C++.

One triangle of a few pixels, one program and two pass setups sharing them: "plain" (a default
RasterConfig: depth test GL_LEQUAL) and "layered" (additive blending and back-face culling too). The setups
either repeat (plain every draw) or alternate (plain, layered, plain...). Every draw sets the colour
uniform as a renderable does, to the same value: the context then uploads nothing, and the floor
uploads the colour once. (With a new value every draw, llvmpipe's copying of the constants takes most
of the time and varies widely from run to run, on both sides alike.) The velk side loops in Cython
through the draw steps renderables use, and in Python as a host calling draw itself would.

Before timing, each case draws a short run both ways into the same target and checks the pixels.
Velk and floor runs take turns, so both see the same machine; the best run of each counts.
Cases follow bench/run.py: `run(repeats)` yields (case, best seconds, floor seconds).
"""

from OpenGL import GL

from bench import context_draws, floor_draws
from bench.timing import best_times
from quallo.vector3f import Vector3f
from quallo.vector4f import Vector4f

DRAWS = 5000
CHECK_DRAWS = 4
SIZE = 8
COLOR = (0.25, 0.5, 0.125, 0.25)
# Counter-clockwise, so the layered setup's culling keeps it; it covers 3 pixels of the 8 x 8 target.
TRIANGLE = ((-1.0, -1.0, 0.0), (-0.25, -1.0, 0.0), (-1.0, -0.25, 0.0))


def python_draws(context, even_setup, odd_setup, color, color_value, index_count, draws):
    """The loop of context_draws.draw, written in Python as a host would: the colour is set on the
    one uniform both setups share."""
    setups = (even_setup, odd_setup)
    for n in range(draws):
        setup = setups[n & 1]
        color.value = color_value
        context.draw(GL.GL_TRIANGLES, index_count, setup)
        setup.vertex_array.unbind()
    GL.glFinish()


def thin_call_draws(calls, color_value, index_count, draws):
    """The Python loop above over the floor's own GL calls: the interpreter's share of it."""
    calls.begin()
    setups = (calls, calls)
    for n in range(draws):
        setup = setups[n & 1]
        calls.set_color(color_value)
        calls.draw(GL.GL_TRIANGLES, index_count, setup)
        setup.unbind()
    GL.glFinish()


def cython_draws(context, even_setup, odd_setup, color, color_value, index_count, draws):
    context_draws.draw(context, even_setup, odd_setup, color_value, index_count, draws)


class Scene:
    """The mesh, program, pass setups and target both sides draw with."""

    def __init__(self):
        from velk.opengl.buffers.frame_buffer import FrameBuffer
        from velk.opengl.buffers.index_buffer import IntIndexBuffer
        from velk.opengl.buffers.texture import TextureParameters2D
        from velk.opengl.buffers.vertex_array import VertexArray, VertexAttribute, VertexDescription
        from velk.opengl.buffers.vertex_types import PosMeshStore
        from velk.opengl.clear_state import ClearState
        from velk.opengl.context import Context
        from velk.opengl.glsl.program import Program
        from velk.opengl.pass_setup import PassSetup
        from velk.opengl.raster_config.raster_config import RasterConfig

        self.program = Program("bench\\flat_vs.glsl", "bench\\flat_fs.glsl")
        self.color = self.program.uniforms["u_color"]
        self.color_value = Vector4f(*COLOR)
        store, indices = PosMeshStore(), IntIndexBuffer()
        for index, corner in enumerate(TRIANGLE):
            store.add(Vector3f(*corner))
            indices.add(index)
        store.buffer_data()
        indices.buffer_data()
        self.index_count = len(TRIANGLE)
        description = VertexDescription()
        description.add_attribute(VertexAttribute(store, 0, 3, GL.GL_FLOAT, False, 0))
        self.vertex_array = VertexArray(description, indices)

        layered = RasterConfig()
        layered.blending.enabled = True
        layered.blending.source_rgb_factor = layered.blending.source_alpha_factor = GL.GL_ONE
        layered.blending.destination_rgb_factor = layered.blending.destination_alpha_factor = GL.GL_ONE
        layered.facet_culling.enabled = True
        self.plain = PassSetup(RasterConfig(), self.program, self.vertex_array)
        self.layered = PassSetup(layered, self.program, self.vertex_array)

        self.context = Context()
        self.clear_state = ClearState()
        self.target = FrameBuffer(SIZE, SIZE)
        self.target.setup()
        self.target.add_color_attachment("color", TextureParameters2D.NEAREST_CLAMP, GL.GL_RGBA8, GL.GL_RGBA,
                                         GL.GL_UNSIGNED_BYTE)

    def velk(self, odd_setup, loop):
        return lambda draws: loop(self.context, self.plain, odd_setup, self.color, self.color_value,
                                  self.index_count, draws)

    def floor(self, floor_loop):
        return lambda draws: floor_loop(self.program.gl_id, self.vertex_array.gl_id, self.color.location,
                                        self.index_count, COLOR, draws)

    def thin_calls(self):
        calls = floor_draws.ThinCalls(self.program.gl_id, self.vertex_array.gl_id, self.color.location,
                                      self.index_count, COLOR)
        return lambda draws: thin_call_draws(calls, self.color_value, self.index_count, draws)

    def fresh_start(self):
        """Forget the context's shadow (the floor changes GL behind it) and let queued work finish."""
        self.context.reset_state()
        GL.glFinish()

    def pixels_after(self, draw):
        self.fresh_start()
        self.context.clear(self.clear_state)
        draw(CHECK_DRAWS)
        return GL.glReadPixels(0, 0, SIZE, SIZE, GL.GL_RGBA, GL.GL_UNSIGNED_BYTE)

    def check_same_pixels(self, name, velk_draw, floor_draw):
        velk_pixels = self.pixels_after(velk_draw)
        if self.pixels_after(floor_draw) != velk_pixels:
            raise AssertionError("the floor of %r does not draw the pixels velk draws" % name)
        covered = sum(velk_pixels[i:i + 4] != bytes(4) for i in range(0, len(velk_pixels), 4))
        if not 0 < covered < SIZE * SIZE:
            raise AssertionError("%r covers %d of %d pixels, not a small triangle" % (name, covered, SIZE * SIZE))


def run(repeats):
    scene = Scene()
    scene.target.begin()
    try:
        for setups, odd_setup, floor_loop in (("repeated", scene.plain, floor_draws.repeated),
                                              ("alternating", scene.layered, floor_draws.alternating)):
            floor = scene.floor(floor_loop)
            loops = [("Cython", scene.velk(odd_setup, cython_draws)),
                     ("Python", scene.velk(odd_setup, python_draws))]
            for loop, velk in loops:
                scene.check_same_pixels("%s setups, %s loop" % (setups, loop), velk, floor)
            if setups == "repeated":
                # Not velk: the same Python loop over the floor's calls, for the interpreter's share.
                scene.check_same_pixels("thin calls", scene.thin_calls(), floor)
                loops.append(("Python (the floor's calls, no velk)", scene.thin_calls()))
            floor_seconds, *seconds = best_times(scene, [floor] + [velk for _, velk in loops], repeats, DRAWS)
            for (loop, _), velk_seconds in zip(loops, seconds):
                yield ("%d draws %s, %s loop: %.0fk/s, floor %.0fk/s"
                       % (DRAWS, setups, loop, DRAWS / velk_seconds / 1e3, DRAWS / floor_seconds / 1e3),
                       velk_seconds, floor_seconds)
    finally:
        scene.fresh_start()
        scene.target.end()
