# cython: allow_none_for_extension_args=False
"""Icosahedron: an IcosahedronGeometry drawn in one colour, filled and then as lines over the same indices."""
cimport cython

from velk.opengl.glconst cimport GL_ZERO
from velk.scene.renderable.tinted_mesh cimport CLAMP_ON, draw_tinted_mesh, tinted_raster_config
from velk.scene.geometry.icosahedron_geometry cimport IcosahedronGeometry

# The shaders include the stage setup's block text, which that module registers when imported.
import velk.opengl.stage_setup  # noqa: F401


@cython.auto_pickle(False)
cdef class Icosahedron:
    def __cinit__(self, int subdivisions, Vector4f color):
        self.geometry = IcosahedronGeometry(subdivisions)
        self.color = color
        self.program = Program("cone\\cone_vs.glsl", "cone\\cone_fs.glsl", None)
        self.raster_config = tinted_raster_config(True, GL_ZERO, False, CLAMP_ON)
        self.pass_setup = PassSetup(self.raster_config, self.program, self.geometry.vertex_array)

    property color:
        """The Vector4f given to the constructor (the object itself): its value at each draw is used."""
        def __get__(self):
            return self.color

    cpdef draw(self, context, stage_setup, Transform transform, float id):
        draw_tinted_mesh(self.program, self.pass_setup, self.geometry.indexbuffer, self.geometry.vertex_array,
                         self.color, False, context, stage_setup, transform, id)
