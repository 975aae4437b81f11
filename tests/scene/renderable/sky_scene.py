"""A small globe scene for the sky's tests: a draw context, a stage setup whose orbit camera looks from
a chosen eye along a chosen direction, and a picking target read back as colour and id images."""
import math

import numpy as np
from OpenGL import GL

from quallo.rectanglef import Rectanglef
from quallo.vector3 import Vector3
from tests.gl_queries import texture_image
from velk.host import OrbitCamera
from velk.opengl.buffers.frame_buffer import FrameBuffer
from velk.opengl.buffers.offscreen_target import OffscreenTarget
from velk.opengl.buffers.texture import TextureParameters2D
from velk.opengl.context import Context
from velk.opengl.stage_setup import StageSetup
from velk.scene.earth import EARTH_ECCENTRICITY, EARTH_RADIUS

SHELL_RADIUS = EARTH_RADIUS * 1.025

# Cython module that reaches the private fields of the sky's classes, as a module cimporting them does.
INTERNALS = """
from velk.scene.renderable.air_shell cimport AirShell, AirShellBlock, AirShellParamStore
from velk.scene.renderable.stars cimport Stars

def block_layout():
    cdef AirShellBlock b
    cdef size_t base = <size_t>&b
    return sizeof(AirShellBlock), {
        "sun_dir": <size_t>&b.sun_dir - base, "inv_wavelength": <size_t>&b.inv_wavelength - base,
        "cam_height_sqr": <size_t>&b.cam_height_sqr - base, "outer_radius": <size_t>&b.outer_radius - base,
        "outer_radius_sqr": <size_t>&b.outer_radius_sqr - base, "inner_radius": <size_t>&b.inner_radius - base,
        "kr_esun": <size_t>&b.kr_esun - base, "km_esun": <size_t>&b.km_esun - base,
        "kr_4pi": <size_t>&b.kr_4pi - base, "km_4pi": <size_t>&b.km_4pi - base, "scale": <size_t>&b.scale - base,
        "scale_depth": <size_t>&b.scale_depth - base,
        "scale_over_scale_depth": <size_t>&b.scale_over_scale_depth - base, "g": <size_t>&b.g - base,
        "g_sqr": <size_t>&b.g_sqr - base}

def block_bytes(AirShellParamStore store):
    return (<char*>&store.block)[:sizeof(AirShellBlock)]

def buffer_of(AirShellParamStore store):
    return store.buffer

def shell_fields(AirShell shell):
    return dict(raster_config=shell.raster_config, outer_pass_setup=shell.outer_pass_setup,
                inner_pass_setup=shell.inner_pass_setup, param_store=shell.param_store,
                outer_program=shell.outer_program, inner_program=shell.inner_program, mesh=shell.mesh)

def stars_fields(Stars stars):
    return dict(raster_config=stars.raster_config, pass_setup=stars.pass_setup, program=stars.program,
                texture=stars.texture, sampler=stars.sampler, mesh=stars.mesh)
"""


def build_internals(directory):
    from tests.cython_snippet import build_module
    return build_module("sky_internals", INTERNALS, directory)


def aim(camera, eye, direction):
    """Point the orbit camera from `eye` (a Vector3, km) along `direction` (3 numbers)."""
    d = np.asarray(direction, dtype=np.float64)
    d = d / np.linalg.norm(d)
    distance = 10.0
    camera.target = Vector3(eye.x + d[0] * distance, eye.y + d[1] * distance, eye.z + d[2] * distance)
    camera.distance = distance
    camera.elevation = math.asin(-d[2])
    camera.azimuth = math.atan2(-d[1], -d[0])


class Scene:
    """Context, stage setup and a width x height picking target; the camera looks from `eye` along
    `direction` with a vertical field of view of `fov` degrees."""

    def __init__(self, width, height, eye, direction, fov=45.0, near=0.01, far=1.0e6, target=None):
        self.width, self.height = width, height
        self.context = Context()
        self.stage = StageSetup()
        self.camera = OrbitCamera(Rectanglef(0, 0, width, height))
        self.camera.far_plane = far
        self.camera.near_plane = near
        self.camera.fov_y = math.radians(fov)
        aim(self.camera, eye, direction)
        self.stage.camera = self.camera
        self.target = target if target is not None else OffscreenTarget(width, height)
        self.stage.frame_buffer = self.target
        self.stage.resize(Rectanglef(0, 0, width, height))

    def place_eye(self, eye):
        """Put the eye exactly at `eye` (a Vector3), keeping the camera's orientation and projection: the
        orbit camera computes its eye from the orbit, which rounds it."""
        self.stage.camera = PlacedCamera(self.camera, eye)
        self.stage.apply()

    def render(self, *draws):
        """Clear, run each draw (a callable taking context and stage setup) inside one pass."""
        self.context.begin_scene(self.stage)
        try:
            for draw in draws:
                draw(self.context, self.stage)
        finally:
            self.context.end_scene()

    def colors(self):
        """RGBA8 pixels, (height, width, 4), row 0 at the top."""
        return texture_image(self.target.color_texture.gl_id, self.width, self.height)[::-1]

    def ids(self):
        """Pick ids, (height, width), row 0 at the top."""
        image = texture_image(self.target.id_texture.gl_id, self.width, self.height, format=GL.GL_RED,
                              component_type=GL.GL_FLOAT, dtype=np.float32, channels=1)
        return image[::-1, :, 0]

    def pixel_of(self, point):
        """(column, row from the top) where the world point (3 numbers) lands."""
        ndc = self.camera.view_projection.transform_point(Vector3(*point))
        return (ndc.x + 1.0) * 0.5 * self.width, (1.0 - ndc.y) * 0.5 * self.height


class PrimitiveCounter:
    """Counts the primitives the draws inside the `with` block generate, through a GL query."""

    def __enter__(self):
        self.query = int(GL.glGenQueries(1))
        GL.glBeginQuery(GL.GL_PRIMITIVES_GENERATED, self.query)
        return self

    def __exit__(self, *exc):
        GL.glEndQuery(GL.GL_PRIMITIVES_GENERATED)
        result = np.zeros(1, np.uint32)
        GL.glGetQueryObjectuiv(self.query, GL.GL_QUERY_RESULT, result)
        self.count = int(result[0])
        GL.glDeleteQueries(1, [self.query])


class PlacedCamera:
    """The members a stage setup and the drawables read, from another camera, with an eye of our own."""

    def __init__(self, camera, eye):
        for name in ("viewport", "view", "projection", "view_projection", "view_relative_eye", "view_dir",
                     "near", "logz_fcoef"):
            setattr(self, name, getattr(camera, name))
        self.eye = eye


class FloatTarget:
    """A picking target whose colour is RGBA32F, so that a NaN or infinity a shader writes is read back."""

    def __init__(self, width, height):
        self.frame_buffer = FrameBuffer(width, height)
        self.frame_buffer.setup()
        self.frame_buffer.add_color_attachment("color", TextureParameters2D.NEAREST_CLAMP, GL.GL_RGBA32F, GL.GL_RGBA,
                                               GL.GL_FLOAT)
        self.frame_buffer.add_color_attachment("id", TextureParameters2D.NEAREST_CLAMP, GL.GL_R32F, GL.GL_RED,
                                               GL.GL_FLOAT)
        self.color_texture, self.id_texture = self.frame_buffer.color_textures

    def begin(self):
        self.frame_buffer.begin()

    def end(self):
        self.frame_buffer.end()

    def resize(self, width, height):
        self.frame_buffer.resize(width, height)

    def float_colors(self, width, height):
        return texture_image(self.color_texture.gl_id, width, height, component_type=GL.GL_FLOAT,
                             dtype=np.float32)[::-1]
