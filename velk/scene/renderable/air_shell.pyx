# cython: allow_none_for_extension_args=False
"""The Earth's atmosphere: a translucent ellipsoid shell lit by single scattering of sunlight.

The shell is drawn with the outer program while the eye is beyond its equatorial radius and with the
inner program otherwise. Both read the scattering constants and the sun direction from the std140
block AirShellBlock, which the shell refreshes and uploads on every draw, and the eye from the scene
block. AirShellBlock also holds the eye's squared distance from the Earth's centre and the squared
outer radius, which neither program reads. Distances are in kilometres.
"""
cimport cython
from libc.math cimport pi, pow

from quallo.arguments cimport refuse_none, require_value
from quallo.transform cimport Transform
from quallo.vector3f cimport Vector3f
from velk.opengl.buffers.param_store cimport ParamStore
from velk.opengl.glconst cimport GL_CCW, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_TRIANGLES, GL_ZERO
from velk.opengl.glsl.program cimport Program, UniformBlock
from velk.opengl.pass_setup cimport PassSetup
from velk.opengl.raster_config.raster_config cimport RasterConfig
from velk.scene.draw_steps cimport (bind_stage_setup, draw_with, index_count, set_id, set_world_matrix,
                                    unbind_vertex_array)
from velk.scene.geometry.crowned_orb_mesh cimport CrownedOrbMesh

from velk.opengl.glsl.glsl_reference_include import GlslReferenceInclude
from velk.scene import earth

# The shaders include the stage setup's block text, which that module registers when imported.
import velk.opengl.stage_setup  # noqa: F401

# The model's constants, as doubles; the block stores each derived value rounded once to a float.
cdef double EARTH_RADIUS = earth.EARTH_RADIUS
cdef double EARTH_ECCENTRICITY = earth.EARTH_ECCENTRICITY
cdef double OUTER_RADIUS = EARTH_RADIUS * 1.025
cdef double KR = 0.0025
cdef double KM = 0.001
cdef double ESUN = 20.0
cdef double SCALE_DEPTH = 0.25
cdef double MIE_G = -0.99
# Red, green and blue wavelengths in micrometres; Rayleigh scattering goes with 1 / wavelength^4.
cdef float WAVELENGTH_RED = 0.65
cdef float WAVELENGTH_GREEN = 0.57
cdef float WAVELENGTH_BLUE = 0.475
cdef int SHELL_DEPTH = 6

# std140 declaration of the block; AirShellBlock in air_shell.pxd is its host image, byte for byte.
air_shell_uniform_block = "\n".join([
    "layout(std140) uniform AirShellBlock",
    "{",
    "    vec3 sun_dir;",
    "    vec3 inv_wavelength;",
    "    float cam_height_sqr;",
    "    float outer_radius;",
    "    float outer_radius_sqr;",
    "    float inner_radius;",
    "    float kr_esun;",
    "    float km_esun;",
    "    float kr_4pi;",
    "    float km_4pi;",
    "    float scale;",
    "    float scale_depth;",
    "    float scale_over_scale_depth;",
    "    float g;",
    "    float g_sqr;",
    "} air_shell;",
])


cdef inline double inverse_fourth_power(float wavelength):
    return 1.0 / pow(<double>wavelength, 4.0)


@cython.auto_pickle(False)
cdef class AirShellParamStore:
    """The 80-byte AirShellBlock in host memory and the uniform buffer that carries it to the GPU.

    Only the sun direction and the eye's squared distance change; update() uploads the whole block.
    """

    def __cinit__(self, *args, **kwargs):
        cdef Vector3f wavelengths = Vector3f(WAVELENGTH_RED, WAVELENGTH_GREEN, WAVELENGTH_BLUE)
        cdef Vector3f inv_wavelength = Vector3f(inverse_fourth_power(wavelengths.data.x),
                                                inverse_fourth_power(wavelengths.data.y),
                                                inverse_fourth_power(wavelengths.data.z))
        cdef double outer_radius_sqr = OUTER_RADIUS * OUTER_RADIUS
        cdef double g_sqr = MIE_G * MIE_G
        cdef Vector3f sun_dir = Vector3f(0.0, 0.0, 0.0)
        cdef double scale = 1.0 / (OUTER_RADIUS - EARTH_RADIUS)
        self.buffer = ParamStore(sizeof(AirShellBlock))
        self.block.sun_dir = sun_dir.data
        self.block.padding0 = 0.0
        self.block.inv_wavelength = inv_wavelength.data
        self.block.cam_height_sqr = 0.0
        self.block.outer_radius = <float>OUTER_RADIUS
        self.block.outer_radius_sqr = <float>outer_radius_sqr
        self.block.inner_radius = <float>EARTH_RADIUS
        self.block.kr_esun = <float>(KR * ESUN)
        self.block.km_esun = <float>(KM * ESUN)
        self.block.kr_4pi = <float>(KR * 4.0 * pi)
        self.block.km_4pi = <float>(KM * 4.0 * pi)
        self.block.scale = <float>scale
        self.block.scale_depth = <float>SCALE_DEPTH
        self.block.scale_over_scale_depth = <float>(scale / SCALE_DEPTH)
        self.block.g = <float>MIE_G
        self.block.g_sqr = <float>g_sqr

    cpdef update(self, Vector3f sun_dir, Vector3f camera_eye_position):
        # Callers through the table bypass the wrapper's None check.
        refuse_none(sun_dir, "sun_dir", Vector3f)
        refuse_none(camera_eye_position, "camera_eye_position", Vector3f)
        self.block.sun_dir = sun_dir.data
        self.block.cam_height_sqr = camera_eye_position.dot(camera_eye_position)
        self.buffer.set_data(0, &self.block, sizeof(AirShellBlock))
        self.buffer.buffer_data()


@cython.auto_pickle(False)
cdef class AirShell:
    """The atmosphere shell around the Earth, drawn translucent without depth writes.

    `sun_direction` points towards the sun (it need not be of unit length).
    """

    def __cinit__(self, *args, **kwargs):
        cdef object config = RasterConfig()
        config.blending.enabled = True
        config.facet_culling.enabled = True
        config.facet_culling.winding_order = GL_CCW
        config.depth_mask = False
        config.blending.source_rgb_factor = GL_SRC_ALPHA
        config.blending.destination_rgb_factor = GL_ONE_MINUS_SRC_ALPHA
        config.blending.source_alpha_factor = GL_ONE
        config.blending.destination_alpha_factor = GL_ZERO
        self.raster_config = config
        self.param_store = AirShellParamStore()
        self.outer_program = Program("air_shell\\air_shell_vs.glsl", "air_shell\\air_shell_fs.glsl", None)
        self.inner_program = Program("air_shell\\air_shell_inner_vs.glsl", "air_shell\\air_shell_inner_fs.glsl",
                                     None)
        self.mesh = CrownedOrbMesh(EARTH_ECCENTRICITY, OUTER_RADIUS, SHELL_DEPTH)
        self.inner_pass_setup = PassSetup(self.raster_config, self.inner_program, self.mesh.vertex_array)
        self.outer_pass_setup = PassSetup(self.raster_config, self.outer_program, self.mesh.vertex_array)
        self._sun_direction = Vector3f(0.0, 0.0, 1.0)

    property sun_direction:
        """The direction towards the sun, a Vector3f (default (0, 0, 1)); normalised at each draw."""

        def __get__(self):
            return self._sun_direction

        def __set__(self, value):
            self._sun_direction = value

    cpdef draw(self, context, stage_setup, Transform transform, float id):
        cdef Program program
        cdef PassSetup pass_setup
        refuse_none(transform, "transform", Transform)
        require_value(self._sun_direction, Vector3f)
        cdef Vector3f sun = self._sun_direction.normalize()
        cdef Vector3f eye = stage_setup.camera.eye.to_float()
        require_value(eye, Vector3f)
        # The block goes up before anything is drawn, so both programs read this frame's sun and eye.
        self.param_store.update(sun, eye)
        if stage_setup.camera.eye.magnitude() > OUTER_RADIUS:
            program, pass_setup = self.outer_program, self.outer_pass_setup
        else:
            program, pass_setup = self.inner_program, self.inner_pass_setup
        bind_stage_setup(program, stage_setup)
        (<UniformBlock>program._uniform_blocks["AirShellBlock"]).bind(self.param_store.buffer)
        set_world_matrix(program, transform)
        set_id(program, id)
        draw_with(context, GL_TRIANGLES, index_count(self.mesh.indexbuffer), pass_setup)
        # The shell samples no texture, but leaves unit 0 as every drawable does: without a sampler.
        context.texture_units.set_texture_sampler(0, None)
        unbind_vertex_array(self.mesh.vertex_array)


GlslReferenceInclude.add_include_text("{0}.{1}".format(__name__, "air_shell_uniform_block"), air_shell_uniform_block)
