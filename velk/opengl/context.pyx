"""The draw context: the one place where state objects become GL calls.

It keeps a write-through shadow of the state it gave GL and compares every pass setup against it, so
a run of draws with the same configuration costs one glBindVertexArray and one draw call each. It asks
GL nothing in a frame: what it needs (framebuffer bindings, draw buffers) is remembered, and GL errors
are read only after state calls that can fail. Code that changes GL state behind its back must call
reset_state() afterwards.

The shadow belongs to one GL context. Every draw checks that its program and vertex array were made
in the current one, and forgets the shadow when another context has become current since it was last
true (see gl_owner.pxd); begin_scene() and reset_state() ask which context is current.
"""
cimport cython
from cpython.ref cimport PyObject
from libc.stdint cimport uint64_t
from libc.string cimport memcmp, memcpy

from quallo.math_structs cimport float4

from velk.opengl.gl cimport *
from velk.opengl.glconst cimport *
from velk.opengl.clear_state cimport ClearState
from velk.opengl.framebuffer_binding cimport (FramebufferBinding, data_draw_buffers, forget_framebuffer_binding,
                                              known_binding, max_draw_buffers, require_complete_draw_framebuffer)
from velk.opengl.gl_errors cimport check_gl
from velk.opengl.gl_owner cimport CurrentGlContext, current_gl_context, refresh_current_gl_context, require_owner_in
from velk.opengl.glsl.program cimport Program, forget_block_bindings
from velk.opengl.pass_setup cimport PassSetup
from velk.opengl.raster_config.blending cimport Blending
from velk.opengl.raster_config.channel_gate cimport ChannelGate
from velk.opengl.raster_config.clip_rect_rule cimport ClipRectRule
from velk.opengl.raster_config.depth_range cimport DepthRange
from velk.opengl.raster_config.depth_test cimport DepthTest
from velk.opengl.raster_config.face_ref_rule cimport FaceRefRule
from velk.opengl.raster_config.facet_culling cimport FacetCulling
from velk.opengl.raster_config.primitive_restart cimport PrimitiveRestart
from velk.opengl.raster_config.raster_config cimport RasterConfig
from velk.opengl.raster_config.raster_epoch cimport raster_epoch
from velk.opengl.raster_config.stencil_test cimport StencilTest
from velk.opengl.texture_unit cimport TextureUnits

cdef unsigned long long* _raster_changes = raster_epoch()
cdef FramebufferBinding* _binding = known_binding()
cdef const CurrentGlContext* _current = current_gl_context()
cdef GLenum STENCIL_FACES[2]
STENCIL_FACES[:] = [GL_FRONT, GL_BACK]


cdef inline void set_capability(GLenum capability, bint enabled) nogil:
    if enabled:
        glEnable(capability)
    else:
        glDisable(capability)


cdef void initial_gl_state(RasterState* state) nogil:
    """GL's state in a new context: what the shadow assumes after reset_state()."""
    cdef int face
    state.primitive_restart = 0
    state.restart_index = 0
    state.cull_face = 0
    state.cull_mode = GL_BACK
    state.front_face = GL_CCW
    state.program_point_size = 0
    state.polygon_mode = GL_FILL
    state.scissor_test = 0
    state.scissor[0] = state.scissor[1] = state.scissor[2] = state.scissor[3] = 0
    state.stencil_test = 0
    for face in range(2):
        state.stencil[face].function = GL_ALWAYS
        state.stencil[face].reference = 0
        state.stencil[face].mask = 0xFFFFFFFF
        state.stencil[face].stencil_fail = GL_KEEP
        state.stencil[face].depth_fail = GL_KEEP
        state.stencil[face].depth_pass = GL_KEEP
    state.depth_test = 0
    state.depth_function = GL_LESS
    state.depth_range[0] = 0.0
    state.depth_range[1] = 1.0
    state.blend = 0
    state.blend_factors[0] = GL_ONE
    state.blend_factors[1] = GL_ZERO
    state.blend_factors[2] = GL_ONE
    state.blend_factors[3] = GL_ZERO
    state.blend_equations[0] = state.blend_equations[1] = GL_FUNC_ADD
    state.blend_color[0] = state.blend_color[1] = state.blend_color[2] = state.blend_color[3] = 0.0
    state.color_mask[0] = state.color_mask[1] = state.color_mask[2] = state.color_mask[3] = 1
    state.depth_mask = 1
    state.depth_clamp = 0


cdef inline void read_face(FaceStencilState* face, FaceRefRule rule):
    face.function = <GLenum>rule._stencil_test_function
    face.reference = rule._reference_value
    face.mask = <GLuint>rule._mask
    face.stencil_fail = <GLenum>rule._stencil_fail_operation
    face.depth_fail = <GLenum>rule._depth_fail_stencil_pass_operation
    face.depth_pass = <GLenum>rule._depth_pass_stencil_pass_operation


# Whole-record equality, a word at a time and inlined: the steady path of every draw. `wanted` starts
# as a copy of the shadow, so their padding bytes are alike too.
cdef inline bint same_state(const RasterState* a, const RasterState* b) nogil:
    cdef const uint64_t* x = <const uint64_t*>a
    cdef const uint64_t* y = <const uint64_t*>b
    cdef size_t i
    cdef uint64_t differ = 0
    for i in range(sizeof(RasterState) // sizeof(uint64_t)):
        differ |= x[i] ^ y[i]
    return differ == 0 and memcmp(x + sizeof(RasterState) // sizeof(uint64_t),
                                  y + sizeof(RasterState) // sizeof(uint64_t),
                                  sizeof(RasterState) % sizeof(uint64_t)) == 0


# The values a configuration shares with quallo objects, which change without a setter of ours: the
# blend colour and the clip rectangle, as the shadow holds them from the configuration's last apply.
# Read through the fields, without references of its own: this runs before every draw.
cdef inline bint shared_values_unchanged(RasterConfig config, const RasterState* held):
    if config._blending is not None and config._blending._color is not None:
        if (held.blend_color[0] != config._blending._color.data.x
                or held.blend_color[1] != config._blending._color.data.y
                or held.blend_color[2] != config._blending._color.data.z
                or held.blend_color[3] != config._blending._color.data.w):
            return False
    if config._clip_rect_rule is not None and config._clip_rect_rule._rectangle is not None:
        if (held.scissor[0] != config._clip_rect_rule._rectangle.x
                or held.scissor[1] != config._clip_rect_rule._rectangle.y
                or held.scissor[2] != config._clip_rect_rule._rectangle.width
                or held.scissor[3] != config._clip_rect_rule._rectangle.height):
            return False
    return True


cdef inline bint same_face(const FaceStencilState* a, const FaceStencilState* b) nogil:
    return (a.function == b.function and a.reference == b.reference and a.mask == b.mask
            and a.stencil_fail == b.stencil_fail and a.depth_fail == b.depth_fail
            and a.depth_pass == b.depth_pass)


cdef void set_blending(bint enabled, bint force) nogil:
    """Blend the first draw buffer only. The others hold data such as pick ids, which must be the
    last fragment's exactly: a translucent object drawn last reports its own id. They are switched
    off once, when the state is unknown, and never switched on."""
    if force:
        glDisable(GL_BLEND)
    if enabled:
        glEnablei(GL_BLEND, 0)
    elif not force:
        glDisablei(GL_BLEND, 0)


cdef void clear_data_attachments() nogil:
    """Zero every draw buffer after the first: they hold data such as pick ids, where the clear
    colour would read as an id and 0 means "nothing here"."""
    cdef GLfloat zero[4]
    cdef GLint index
    # Which buffers the bound framebuffer draws into is remembered from the target's begin().
    cdef long data_buffers = data_draw_buffers()
    zero[0] = zero[1] = zero[2] = zero[3] = 0.0
    for index in range(1, max_draw_buffers()):
        if data_buffers & (1L << index):
            glClearBufferfv(GL_COLOR, index, zero)


cdef int apply_raster_config(Context context, RasterConfig config) except -1:
    """Read every field of `config` and make GL hold what it asks for."""
    # Start from what GL holds: a part that is None leaves its state as it is.
    cdef RasterState wanted = context.state
    cdef unsigned long long epoch = _raster_changes[0]
    cdef PrimitiveRestart restart = config._primitive_restart
    cdef FacetCulling culling = config._facet_culling
    cdef ClipRectRule clip = config._clip_rect_rule
    cdef StencilTest stencil = config._stencil_test
    cdef DepthTest depth_test = config._depth_test
    cdef DepthRange depth_range = config._depth_range
    cdef Blending blending = config._blending
    cdef ChannelGate gate = config._channel_gate
    if restart is not None:
        wanted.primitive_restart = restart._enabled
        wanted.restart_index = restart._index
    if culling is not None:
        wanted.cull_face = culling._enabled
        wanted.cull_mode = culling._face
        wanted.front_face = culling._winding_order
    wanted.program_point_size = config._program_point_size != 0
    wanted.polygon_mode = config._rasterization_mode
    if clip is not None:
        wanted.scissor_test = clip._enabled
        if clip._rectangle is not None:
            wanted.scissor[0] = clip._rectangle.x
            wanted.scissor[1] = clip._rectangle.y
            wanted.scissor[2] = clip._rectangle.width
            wanted.scissor[3] = clip._rectangle.height
    if stencil is not None:
        wanted.stencil_test = stencil._enabled
        if stencil._front_face is not None:
            read_face(&wanted.stencil[0], stencil._front_face)
        if stencil._back_face is not None:
            read_face(&wanted.stencil[1], stencil._back_face)
    if depth_test is not None:
        wanted.depth_test = depth_test._enabled
        wanted.depth_function = depth_test._function
    if depth_range is not None:
        wanted.depth_range[0] = depth_range._near
        wanted.depth_range[1] = depth_range._far
    if blending is not None:
        wanted.blend = blending._enabled
        wanted.blend_factors[0] = <GLenum>blending._source_rgb_factor
        wanted.blend_factors[1] = <GLenum>blending._destination_rgb_factor
        wanted.blend_factors[2] = <GLenum>blending._source_alpha_factor
        wanted.blend_factors[3] = <GLenum>blending._destination_alpha_factor
        wanted.blend_equations[0] = <GLenum>blending._rgb_equation
        wanted.blend_equations[1] = <GLenum>blending._alpha_equation
        if blending._color is not None:
            wanted.blend_color[0] = blending._color.data.x
            wanted.blend_color[1] = blending._color.data.y
            wanted.blend_color[2] = blending._color.data.z
            wanted.blend_color[3] = blending._color.data.w
    if gate is not None:
        wanted.color_mask[0] = gate._red
        wanted.color_mask[1] = gate._green
        wanted.color_mask[2] = gate._blue
        wanted.color_mask[3] = gate._alpha
    wanted.depth_mask = config._depth_mask
    wanted.depth_clamp = config._depth_clamp_enabled
    # The same state from another configuration: one comparison instead of one per field.
    if not (context.state_known and same_state(&wanted, &context.state)):
        context.apply_state(&wanted)
    context.applied_config = config
    context.applied_epoch = epoch
    return 0


# The shadow is true for the current GL context only: forget it when another one has become current.
cdef inline void sync_shadow(Context context):
    if context.gl_switches != _current.switches:
        context.forget_shadow()


# The steady path of every draw: the configuration applied last and unchanged since (no setter ran,
# the shared colour and rectangle hold what was read) costs a few comparisons, the program current
# already only its pending uploads.
cdef inline int apply_pass_setup(Context context, PassSetup pass_setup) except -1:
    if pass_setup.program is None:
        raise ValueError("the pass setup has no program")
    if pass_setup.vertex_array is None:
        raise ValueError("the pass setup has no vertex array")
    # Names of another context would reach whatever it holds under those numbers; the vertex array has
    # checked its stores and index buffer as it was made.
    require_owner_in(_current, pass_setup.program.gl_context, <PyObject*>pass_setup.program)
    require_owner_in(_current, pass_setup.vertex_array.gl_context, <PyObject*>pass_setup.vertex_array)
    sync_shadow(context)
    if pass_setup.raster_config is not None and not (
            pass_setup.raster_config is context.applied_config and _raster_changes[0] == context.applied_epoch
            and shared_values_unchanged(pass_setup.raster_config, &context.state)):
        apply_raster_config(context, pass_setup.raster_config)
    if pass_setup.program is context.current_program:
        pass_setup.program.apply_pending()
    else:
        use_program(context, pass_setup.program)
    # Drawables unbind their vertex array after every draw, so it is bound every time.
    glBindVertexArray(pass_setup.vertex_array.gl_id)
    return 0


cdef int use_program(Context context, Program program) except -1:
    program.use()
    context.current_program = program
    return 0


# The body of draw and draw_subset. The counts are checked against what the vertex array can give
# (the indices its index buffer uploaded, or the vertices its stores hold), so that no draw reads past
# them or runs for minutes over a count that nothing backs.
cdef int issue_draw(Context context, GLenum primitive, int first, int count, PassSetup pass_setup) except -1:
    cdef long long end = <long long>first + count
    if pass_setup is None:
        raise TypeError("a PassSetup is required, not None")
    if count < 0 or first < 0:
        raise ValueError("first and count must not be negative (got %d, %d)" % (first, count))
    # The primitives run from GL_POINTS (0) up; patches need a tessellation stage, which no program has.
    if primitive > GL_TRIANGLE_STRIP_ADJACENCY:
        raise ValueError("0x%x is not a GL primitive that a draw can use" % primitive)
    apply_pass_setup(context, pass_setup)
    if count == 0:
        return 0
    # Drawing where nothing can be drawn (a context without a default framebuffer, outside any pass)
    # would only leave a GL error behind.
    if not _binding.draw_complete:
        require_complete_draw_framebuffer("Context.draw")
    if pass_setup.vertex_array.has_index_buffer:
        if end > <long long>pass_setup.vertex_array.index_buffer.uploaded_count:
            raise ValueError("cannot draw %d indices from index %d: the index buffer has %d uploaded"
                             % (count, first, pass_setup.vertex_array.index_buffer.uploaded_count))
        glDrawElements(primitive, count, GL_UNSIGNED_INT, <const void*>(<size_t>first * sizeof(GLuint)))
    else:
        if not pass_setup.vertex_array.reaches(end):
            raise ValueError("cannot draw %d vertices from vertex %d: the vertex array's stores hold %d"
                             % (count, first, pass_setup.vertex_array.known_vertices))
        glDrawArrays(primitive, first, count)
    return 0


@cython.auto_pickle(False)
cdef class Context:
    """Applies pass setups and issues draws on the current GL context; frames scene passes."""

    def __cinit__(self, *args, **kwargs):
        self.texture_units = TextureUnits()
        self.scene_passes = []
        self.gl_switches = _current.switches
        self.current_program = None
        initial_gl_state(&self.state)
        self.state_known = False
        self.clear_values.color[0] = self.clear_values.color[1] = 0.0
        self.clear_values.color[2] = self.clear_values.color[3] = 0.0
        self.clear_values.depth = 1.0
        self.clear_values.stencil = 0

    cpdef void draw(self, GLenum primitive, int count, PassSetup pass_setup) except *:
        """Apply `pass_setup` and draw `count` indices (or vertices, without an index buffer)."""
        issue_draw(self, primitive, 0, count, pass_setup)

    cpdef void draw_subset(self, GLenum primitive, int first, int count, PassSetup pass_setup) except *:
        """Apply `pass_setup` and draw `count` indices from index position `first` (or vertices)."""
        issue_draw(self, primitive, first, count, pass_setup)

    cpdef void begin_scene(self, stage_setup) except *:
        """Begin a pass on `stage_setup.frame_buffer` and clear it with `stage_setup.clear_state`.

        The first colour attachment takes the clear colour; further ones (pick ids) are zeroed.
        """
        if stage_setup is None:
            raise TypeError("Context.begin_scene needs a stage setup, not None")
        target = stage_setup.frame_buffer
        cdef ClearState clear_state = stage_setup.clear_state
        if target is None:
            raise ValueError("the stage setup has no frame_buffer to draw into")
        # Once a frame: the host may have made another context current since the last one.
        refresh_current_gl_context()
        sync_shadow(self)
        self.close_stale_pass(stage_setup)
        target.begin()
        self.scene_passes.append((stage_setup, target))
        self.clear(clear_state)

    cpdef void end_scene(self) except *:
        """End the pass that the last begin_scene() opened."""
        if not self.scene_passes:
            raise RuntimeError("end_scene() without a matching begin_scene()")
        stage_setup, target = self.scene_passes.pop()
        target.end()

    cdef void close_stale_pass(self, stage_setup) except *:
        """End the pass that `stage_setup` left open, with every pass opened inside it.

        A frame that fails between begin_scene() and end_scene() leaves its pass open. A stage setup
        draws one pass at a time, so its next begin_scene() means that pass is over; closing it here
        puts back what its target saved (bindings, viewport, the attribute stack) instead of letting
        every failed frame pile one more saved state on GL. Passes of other stage setups still nest.
        """
        cdef Py_ssize_t index = len(self.scene_passes) - 1
        while index >= 0 and (<tuple>self.scene_passes[index])[0] is not stage_setup:
            index -= 1
        while len(self.scene_passes) > index >= 0:
            target = (<tuple>self.scene_passes.pop())[1]
            target.end()

    cpdef void reset_state(self):
        """Forget what GL holds: the next draw sets every state again. Call it after GL code of
        your own has changed state that the context manages (raster state, the current program,
        texture units, uniform-block binding points), or made another GL context current."""
        refresh_current_gl_context()
        self.forget_shadow()
        forget_block_bindings()
        forget_framebuffer_binding()

    cdef void forget_shadow(self):
        initial_gl_state(&self.state)
        self.state_known = False
        self.applied_config = None
        self.current_program = None
        self.texture_units.invalidate()
        self.gl_switches = _current.switches

    cpdef void clear(self, ClearState clear_state) except *:
        """Clear the bound framebuffer as `clear_state` says: all channels, the whole target."""
        cdef RasterState wanted
        cdef ClearValues* values = &self.clear_values
        cdef GLbitfield buffers
        cdef float4 color
        if clear_state is None:
            raise TypeError("a ClearState is required, not None")
        sync_shadow(self)
        buffers = clear_state._buffers
        wanted = self.state
        # Masks and the clip rectangle of the last draw also bound what glClear touches.
        wanted.scissor_test = 0
        if buffers & GL_COLOR_BUFFER_BIT:
            wanted.color_mask[0] = wanted.color_mask[1] = wanted.color_mask[2] = wanted.color_mask[3] = 1
            color = clear_state._color.data
            if (not self.state_known or values.color[0] != color.x or values.color[1] != color.y
                    or values.color[2] != color.z or values.color[3] != color.w):
                glClearColor(color.x, color.y, color.z, color.w)
                values.color[0], values.color[1], values.color[2], values.color[3] = color.x, color.y, color.z, color.w
        if buffers & GL_DEPTH_BUFFER_BIT:
            wanted.depth_mask = 1
            if not self.state_known or values.depth != clear_state._depth:
                glClearDepth(clear_state._depth)
                values.depth = clear_state._depth
        if buffers & GL_STENCIL_BUFFER_BIT:
            if not self.state_known or values.stencil != clear_state._stencil:
                glClearStencil(clear_state._stencil)
                values.stencil = clear_state._stencil
        if buffers and not _binding.draw_complete:
            # Clearing an incomplete framebuffer (or none, in a context without a window) is refused.
            # A velk frame buffer is complete by construction; others are asked once per binding.
            require_complete_draw_framebuffer("Context.clear")
        self.apply_state(&wanted)
        if buffers:
            glClear(buffers)
        if buffers & GL_COLOR_BUFFER_BIT:
            clear_data_attachments()

    cdef int apply_state(self, const RasterState* wanted) except -1:
        """Make GL hold `wanted`, calling GL only for what differs from the shadow.

        The fields taken from raster configurations hold any number; a call that GL refuses raises
        GlError naming it, with GL's error cleared, and the next draw sets every state again.
        """
        cdef RasterState* held = &self.state
        cdef bint force = not self.state_known
        cdef int face
        # Until every call has gone through, the shadow may not match GL.
        self.state_known = False
        self.applied_config = None
        if force or held.primitive_restart != wanted.primitive_restart:
            set_capability(GL_PRIMITIVE_RESTART, wanted.primitive_restart)
        if force or held.restart_index != wanted.restart_index:
            glPrimitiveRestartIndex(wanted.restart_index)
        if force or held.cull_face != wanted.cull_face:
            set_capability(GL_CULL_FACE, wanted.cull_face)
        if force or held.cull_mode != wanted.cull_mode:
            glCullFace(wanted.cull_mode)
            check_gl("glCullFace")
        if force or held.front_face != wanted.front_face:
            glFrontFace(wanted.front_face)
            check_gl("glFrontFace")
        if force or held.program_point_size != wanted.program_point_size:
            set_capability(GL_PROGRAM_POINT_SIZE, wanted.program_point_size)
        if force or held.polygon_mode != wanted.polygon_mode:
            glPolygonMode(GL_FRONT_AND_BACK, wanted.polygon_mode)
            check_gl("glPolygonMode")
        if force or held.scissor_test != wanted.scissor_test:
            set_capability(GL_SCISSOR_TEST, wanted.scissor_test)
        if (force or held.scissor[0] != wanted.scissor[0] or held.scissor[1] != wanted.scissor[1]
                or held.scissor[2] != wanted.scissor[2] or held.scissor[3] != wanted.scissor[3]):
            glScissor(wanted.scissor[0], wanted.scissor[1], wanted.scissor[2], wanted.scissor[3])
            check_gl("glScissor")
        if force or held.stencil_test != wanted.stencil_test:
            set_capability(GL_STENCIL_TEST, wanted.stencil_test)
        for face in range(2):
            if force or not same_face(&held.stencil[face], &wanted.stencil[face]):
                glStencilFuncSeparate(STENCIL_FACES[face], wanted.stencil[face].function,
                                      wanted.stencil[face].reference, wanted.stencil[face].mask)
                check_gl("glStencilFuncSeparate")
                glStencilOpSeparate(STENCIL_FACES[face], wanted.stencil[face].stencil_fail,
                                    wanted.stencil[face].depth_fail, wanted.stencil[face].depth_pass)
                check_gl("glStencilOpSeparate")
        if force or held.depth_test != wanted.depth_test:
            set_capability(GL_DEPTH_TEST, wanted.depth_test)
        if force or held.depth_function != wanted.depth_function:
            glDepthFunc(wanted.depth_function)
            check_gl("glDepthFunc")
        if force or held.depth_range[0] != wanted.depth_range[0] or held.depth_range[1] != wanted.depth_range[1]:
            glDepthRange(wanted.depth_range[0], wanted.depth_range[1])
        if force or held.blend != wanted.blend:
            set_blending(wanted.blend, force)
        if (force or held.blend_factors[0] != wanted.blend_factors[0]
                or held.blend_factors[1] != wanted.blend_factors[1]
                or held.blend_factors[2] != wanted.blend_factors[2]
                or held.blend_factors[3] != wanted.blend_factors[3]):
            glBlendFuncSeparate(wanted.blend_factors[0], wanted.blend_factors[1],
                                wanted.blend_factors[2], wanted.blend_factors[3])
            check_gl("glBlendFuncSeparate")
        if (force or held.blend_equations[0] != wanted.blend_equations[0]
                or held.blend_equations[1] != wanted.blend_equations[1]):
            glBlendEquationSeparate(wanted.blend_equations[0], wanted.blend_equations[1])
            check_gl("glBlendEquationSeparate")
        if (force or held.blend_color[0] != wanted.blend_color[0] or held.blend_color[1] != wanted.blend_color[1]
                or held.blend_color[2] != wanted.blend_color[2] or held.blend_color[3] != wanted.blend_color[3]):
            glBlendColor(wanted.blend_color[0], wanted.blend_color[1], wanted.blend_color[2],
                         wanted.blend_color[3])
        if (force or held.color_mask[0] != wanted.color_mask[0] or held.color_mask[1] != wanted.color_mask[1]
                or held.color_mask[2] != wanted.color_mask[2] or held.color_mask[3] != wanted.color_mask[3]):
            glColorMask(wanted.color_mask[0], wanted.color_mask[1], wanted.color_mask[2], wanted.color_mask[3])
        if force or held.depth_mask != wanted.depth_mask:
            glDepthMask(wanted.depth_mask)
        if force or held.depth_clamp != wanted.depth_clamp:
            set_capability(GL_DEPTH_CLAMP, wanted.depth_clamp)
        memcpy(held, wanted, sizeof(RasterState))
        self.state_known = True
        return 0
