from velk.opengl.gl cimport GLboolean, GLdouble, GLenum, GLfloat, GLint, GLuint
from velk.opengl.glsl.program cimport Program
from velk.opengl.pass_setup cimport PassSetup
from velk.opengl.clear_state cimport ClearState
from velk.opengl.raster_config.raster_config cimport RasterConfig
from velk.opengl.texture_unit cimport TextureUnits

# Stencil settings of one face as GL holds them.
cdef struct FaceStencilState:
    GLenum function
    GLint reference
    GLuint mask
    GLenum stencil_fail
    GLenum depth_fail
    GLenum depth_pass

# The fixed-function state a draw runs under: what the context last gave GL, or what a pass setup
# asks for. Comparing the two is how the context skips calls that would change nothing.
cdef struct RasterState:
    bint primitive_restart
    GLuint restart_index
    bint cull_face
    GLenum cull_mode
    GLenum front_face
    bint program_point_size
    GLenum polygon_mode
    bint scissor_test
    GLint scissor[4]
    bint stencil_test
    FaceStencilState stencil[2]
    bint depth_test
    GLenum depth_function
    GLdouble depth_range[2]
    bint blend
    GLenum blend_factors[4]
    GLenum blend_equations[2]
    GLfloat blend_color[4]
    bint color_mask[4]
    bint depth_mask
    bint depth_clamp

cdef struct ClearValues:
    GLfloat color[4]
    GLdouble depth
    GLint stencil

cdef class Context:
    cdef readonly TextureUnits texture_units
    cdef RasterState state
    cdef ClearValues clear_values
    # False until the first draw, and after reset_state(): everything is then set unconditionally.
    cdef bint state_known
    # The configuration the shadow was last set from, and the raster epoch then (see raster_epoch.pxd):
    # None whenever anything else has set the shadow since.
    cdef RasterConfig applied_config
    cdef unsigned long long applied_epoch
    # Held, not just its GL name, so that a deleted program's recycled name never looks current.
    cdef Program current_program
    # The open scene passes, innermost last: (stage setup, its target) pairs.
    cdef list scene_passes
    # The count of GL context switches (gl_owner.pxd) when the shadow was last true: another context
    # made current since holds state the shadow knows nothing of.
    cdef unsigned long long gl_switches
    cpdef void draw(self, GLenum primitive, int count, PassSetup pass_setup) except *
    cpdef void draw_subset(self, GLenum primitive, int first, int count, PassSetup pass_setup) except *
    cpdef void begin_scene(self, stage_setup) except *
    cpdef void end_scene(self) except *
    cpdef void reset_state(self)
    cpdef void clear(self, ClearState clear_state) except *
    cdef void close_stale_pass(self, stage_setup) except *
    # Forget the shadow (not the records other modules keep), as after a switch of GL context.
    cdef void forget_shadow(self)
    cdef int apply_state(self, const RasterState* wanted) except -1

# What Context.draw and draw_subset do, as a plain function: the drawables' per-draw path when the
# context is a Context itself, whose draw nothing can override.
cdef int issue_draw(Context context, GLenum primitive, int first, int count, PassSetup pass_setup) except -1
