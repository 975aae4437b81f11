# cython: allow_none_for_extension_args=False
"""SweepVolume: a SweepVolumeMesh drawn in one colour, filled and then as lines over the same indices."""
cimport cython

from velk.opengl.glconst cimport GL_ZERO
from velk.scene.renderable.tinted_mesh cimport CLAMP_ON, draw_tinted_mesh, tinted_raster_config
from velk.scene.geometry.sweep_volume_mesh cimport SweepVolumeMesh

# The shaders include the stage setup's block text and (the clipping shader) the Earth's
# ellipsoid, which those modules register when imported.
import velk.opengl.stage_setup  # noqa: F401
from velk.scene import earth  # noqa: F401


@cython.auto_pickle(False)
cdef class SweepVolume:
    """ Geometry for a cone defined by azimuth, elevation, and range limits.
        Cone can be capped or rounded.
    """

    def __cinit__(self, double az_min, double az_max, double el_min, double el_max, double near_range,
                  double far_range, int az_precision, int el_precision, is_rounded, Vector4f color):
        self.geometry = SweepVolumeMesh(az_min, az_max, el_min, el_max, near_range, far_range, az_precision,
                                        el_precision, bool(is_rounded))
        self.color = color
        self.program = Program("cone\\cone_clip_vs.glsl", "cone\\cone_clip_fs.glsl", None)
        self.raster_config = tinted_raster_config(False, GL_ZERO, False, CLAMP_ON)
        self.pass_setup = PassSetup(self.raster_config, self.program, self.geometry.vertex_array)

    property color:
        """The Vector4f given to the constructor (the object itself): its value at each draw is used."""
        def __get__(self):
            return self.color

    cpdef draw(self, context, stage_setup, Transform transform, float id):
        draw_tinted_mesh(self.program, self.pass_setup, self.geometry.indexbuffer, self.geometry.vertex_array,
                         self.color, False, context, stage_setup, transform, id)
