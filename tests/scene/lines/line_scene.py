"""Drawing line batches into a picking target and reading back what they left: colours, pick ids, the
bytes of their buffers and the values their shaders see."""
import gc
import math
import struct

import numpy as np
from OpenGL import GL

from quallo.matrix4 import Matrix4
from quallo.rectanglef import Rectanglef
from quallo.vector3 import Vector3
from quallo.vector4f import Vector4f
from tests.double_split import split_double
from tests.gl_drawing import compile_program
from velk.opengl.buffers.offscreen_target import OffscreenTarget
from velk.opengl.context import Context
from velk.opengl.stage_setup import StageSetup


class FixedCamera:
    """A camera at the origin looking down -z, with the members a stage setup reads."""

    def __init__(self, viewport, projection, near, logz_fcoef):
        self.viewport, self.projection, self.near, self.logz_fcoef = viewport, projection, near, logz_fcoef
        self.eye, self.view_dir, self.view_relative_eye = Vector3(0, 0, 0), Vector3(0, 0, -1), Matrix4()

    def update(self):
        pass


def pixel_camera(viewport):
    """Orthographic on the plane z = 0 with world units of pixels: the centre of pixel (column x, row y
    from the bottom) is the world point (x + 0.5, y + 0.5). Every point has w = 1."""
    return FixedCamera(viewport, Matrix4.orthographic(0.0, viewport.width, 0.0, viewport.height, -1e4, 1e4),
                       0.5, 1.0)


def perspective_camera(viewport):
    """90 degrees wide, its near plane at 1."""
    return FixedCamera(viewport, Matrix4.perspective(math.pi / 2, viewport.width / viewport.height, 1.0, 1e5),
                       1.0, 2.0 / math.log2(1e5 + 1.0))


class LineScene:
    """A context, a stage setup and a picking target of `width` x `height` pixels."""

    def __init__(self, width, height, camera=pixel_camera):
        self.width, self.height = width, height
        self.context = Context()
        self.stage = StageSetup()
        viewport = Rectanglef(0, 0, width, height)
        self.stage.camera = camera(viewport)
        self.stage.frame_buffer = OffscreenTarget(width, height)
        self.stage.clear_state.color = Vector4f(0.0, 0.0, 0.0, 0.0)
        self.stage.resize(viewport)

    def render(self, *draws):
        """Run each draw(context, stage_setup) in one pass; (colours, ids) as (height, width[, 4])
        arrays, row 0 at the bottom like world y."""
        self.context.reset_state()
        self.context.begin_scene(self.stage)
        try:
            for draw in draws:
                draw(self.context, self.stage)
        finally:
            self.context.end_scene()
        target = self.stage.frame_buffer
        colors = np.frombuffer(target.color_texture.read_pixels(), np.uint8).reshape(self.height, self.width, 4)
        ids = np.frombuffer(target.id_texture.read_pixels(), np.float32).reshape(self.height, self.width)
        return colors, ids


class RecordingContext:
    """A draw context that notes every draw request before the real context carries it out."""

    def __init__(self, context):
        self.context, self.calls = context, []

    def draw(self, primitive, count, pass_setup):
        self.calls.append(("draw", primitive, count, pass_setup))
        self.context.draw(primitive, count, pass_setup)

    def draw_subset(self, primitive, first, count, pass_setup):
        self.calls.append(("draw_subset", primitive, first, count, pass_setup))
        self.context.draw_subset(primitive, first, count, pass_setup)


def held_objects(drawable):
    """The objects a drawable reports to the cycle collector, in field order."""
    return gc.get_referents(drawable)


def float4(values):
    return struct.pack("<4f", *values)


def position_bytes(position):
    """The 24 bytes of a double position split into high and low floats, computed independently."""
    hi, lo = split_double([position.x, position.y, position.z])
    return hi.astype("<f4").tobytes() + lo.astype("<f4").tobytes()


def covered(colors):
    """Which pixels anything was drawn into (alpha above zero)."""
    return colors[..., 3] > 0


def distance_to_polyline(points, width, height):
    """Distance of every pixel centre (rows from the bottom) to the polyline through `points`, (x, y)."""
    ys, xs = np.mgrid[0:height, 0:width] + 0.5
    best = np.full((height, width), np.inf)
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        dx, dy = bx - ax, by - ay
        t = np.clip(((xs - ax) * dx + (ys - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0)
        best = np.minimum(best, np.hypot(xs - (ax + t * dx), ys - (ay + t * dy)))
    return best


ATTRIBUTE_VS = """#version 330
%(inputs)s
%(outputs)s
uniform float u_count;
void main()
{
%(copies)s
    gl_Position = vec4((2.0 * float(gl_VertexID) + 1.0) / u_count - 1.0, 0.0, 0.0, 1.0);
    gl_PointSize = 1.0;
}
"""
ATTRIBUTE_FS = """#version 330
%(inputs)s
%(outputs)s
void main()
{
%(copies)s
}
"""


def attributes_seen_by_a_shader(vertex_array, count, layout):
    """What a vertex shader reads at each attribute location of `vertex_array` for its first `count`
    vertices. `layout` is a list of (location, components); the values travel as points into one RGBA32F
    attachment per attribute, pixel i for vertex i. Returns {location: (count, components) float32}."""
    vec = {1: "float", 2: "vec2", 3: "vec3", 4: "vec4"}
    pad = {1: "vec4(v_%d, 0.0, 0.0, 0.0)", 2: "vec4(v_%d, 0.0, 0.0)", 3: "vec4(v_%d, 0.0)", 4: "v_%d"}
    vs = ATTRIBUTE_VS % {
        "inputs": "\n".join("layout(location = %d) in %s a_%d;" % (loc, vec[n], loc) for loc, n in layout),
        "outputs": "\n".join("flat out %s v_%d;" % (vec[n], loc) for loc, n in layout),
        "copies": "\n".join("    v_%d = a_%d;" % (loc, loc) for loc, _ in layout)}
    fs = ATTRIBUTE_FS % {
        "inputs": "\n".join("flat in %s v_%d;" % (vec[n], loc) for loc, n in layout),
        "outputs": "\n".join("layout(location = %d) out vec4 o_%d;" % (i, loc) for i, (loc, _) in enumerate(layout)),
        "copies": "\n".join("    o_%d = %s;" % (loc, pad[n] % loc) for loc, n in layout)}
    program = compile_program(vs, fs)
    framebuffer = GL.glGenFramebuffers(1)
    textures = GL.glGenTextures(len(layout))
    textures = [textures] if len(layout) == 1 else list(textures)
    previous = int(GL.glGetIntegerv(GL.GL_FRAMEBUFFER_BINDING))
    viewport = GL.glGetIntegerv(GL.GL_VIEWPORT)
    try:
        GL.glBindFramebuffer(GL.GL_FRAMEBUFFER, framebuffer)
        for i, texture in enumerate(textures):
            GL.glBindTexture(GL.GL_TEXTURE_2D, texture)
            GL.glTexImage2D(GL.GL_TEXTURE_2D, 0, GL.GL_RGBA32F, count, 1, 0, GL.GL_RGBA, GL.GL_FLOAT, None)
            GL.glFramebufferTexture2D(GL.GL_FRAMEBUFFER, GL.GL_COLOR_ATTACHMENT0 + i, GL.GL_TEXTURE_2D, texture, 0)
        GL.glBindTexture(GL.GL_TEXTURE_2D, 0)
        GL.glDrawBuffers(len(layout), [GL.GL_COLOR_ATTACHMENT0 + i for i in range(len(layout))])
        assert GL.glCheckFramebufferStatus(GL.GL_FRAMEBUFFER) == GL.GL_FRAMEBUFFER_COMPLETE
        GL.glViewport(0, 0, count, 1)
        GL.glDisable(GL.GL_BLEND)
        GL.glUseProgram(program)
        GL.glUniform1f(GL.glGetUniformLocation(program, "u_count"), float(count))
        vertex_array.bind()
        GL.glDrawArrays(GL.GL_POINTS, 0, count)
        vertex_array.unbind()
        GL.glUseProgram(0)
        seen = {}
        for i, (location, components) in enumerate(layout):
            GL.glReadBuffer(GL.GL_COLOR_ATTACHMENT0 + i)
            data = GL.glReadPixels(0, 0, count, 1, GL.GL_RGBA, GL.GL_FLOAT, outputType=None)
            seen[location] = np.asarray(data, np.float32).reshape(count, 4)[:, :components]
        GL.glReadBuffer(GL.GL_COLOR_ATTACHMENT0)
        return seen
    finally:
        GL.glBindFramebuffer(GL.GL_FRAMEBUFFER, previous)
        GL.glViewport(*viewport)
        GL.glDeleteTextures(textures)
        GL.glDeleteFramebuffers(1, [framebuffer])
        GL.glDeleteProgram(program)


def point(x, y, z=0.0):
    return Vector3(x, y, z)
