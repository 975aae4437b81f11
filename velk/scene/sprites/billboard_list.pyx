# cython: allow_none_for_extension_args=False
"""Screen-facing sprites and text, drawn from one `SpriteVertex` record per quad.

A frame fills the list's store with records in normalised device coordinates (the placement
operations below turn sprites and glyph lines into records at their pixel size); `draw` sorts them far
to near, uploads them in one call and draws them as points, which the program's geometry stage turns
into quads, coloured from a distance field by the fragment stage.
"""
cimport cython
from cpython.object cimport Py_TPFLAGS_HEAPTYPE, PyTypeObject

from quallo.arguments cimport refuse_none, require_value
from quallo.math_structs cimport float2, float4
from quallo.matrix4 cimport Matrix4
from quallo.rectanglef cimport Rectanglef
from quallo.vector2 cimport Vector2
from quallo.vector2f cimport Vector2f
from quallo.vector3 cimport Vector3
from quallo.vector4f cimport Vector4f
from velk.opengl.buffers.mesh_store cimport MeshStore
from velk.opengl.buffers.record_array cimport RecordArray
from velk.opengl.buffers.texture cimport Texture
from velk.opengl.buffers.record_layout cimport RecordLayout
from velk.opengl.camera cimport Camera
from velk.opengl.gl cimport GLenum, GLsizeiptr, glBufferData
from velk.opengl.glconst cimport (GL_ARRAY_BUFFER, GL_CLAMP, GL_DYNAMIC_DRAW, GL_INT_SAMPLER_2D,
                                  GL_INT_SAMPLER_2D_ARRAY, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR,
                                  GL_ONE_MINUS_SRC_ALPHA, GL_POINTS, GL_SAMPLER_2D, GL_SAMPLER_2D_ARRAY,
                                  GL_SAMPLER_2D_ARRAY_SHADOW, GL_SAMPLER_2D_SHADOW, GL_SRC_ALPHA,
                                  GL_TEXTURE_2D, GL_TEXTURE_2D_ARRAY, GL_UNSIGNED_INT_SAMPLER_2D,
                                  GL_UNSIGNED_INT_SAMPLER_2D_ARRAY)
from velk.scene.draw_steps cimport draw_with, unbind_vertex_array
from velk.opengl.glsl.program cimport Program, Uniform
from velk.opengl.pass_setup cimport PassSetup
from velk.opengl.raster_config.raster_config cimport RasterConfig
from velk.opengl.texture_unit cimport TextureSampler
from velk.scene.sprites.sprite_atlas cimport Sprite
from velk.scene.sprites.typeface_sheet cimport GlyphLine

cdef extern from "<algorithm>" namespace "std" nogil:
    void sort[Iter, Compare](Iter first, Iter last, Compare comp) except +

cdef extern from "<climits>":
    const int INT_MAX


cdef bint compare_vertex_depth(const SpriteVertex& a, const SpriteVertex& b) nogil:
    if a._depth > b._depth:
        return True
    # NaN is unordered: place it after every number, so that the sort sees one consistent order.
    return b._depth != b._depth and a._depth == a._depth


# The record's attributes, measured from the struct itself: locations 0 to 12 in field order.
cdef SpriteVertex _probe
cdef RecordLayout SPRITE_VERTEX_LAYOUT = RecordLayout(sizeof(SpriteVertex))
SPRITE_VERTEX_LAYOUT.add(&_probe, &_probe._pos_min, sizeof(_probe._pos_min))
SPRITE_VERTEX_LAYOUT.add(&_probe, &_probe._pos_max, sizeof(_probe._pos_max))
SPRITE_VERTEX_LAYOUT.add(&_probe, &_probe._offset, sizeof(_probe._offset))
SPRITE_VERTEX_LAYOUT.add(&_probe, &_probe._rotation, sizeof(_probe._rotation))
SPRITE_VERTEX_LAYOUT.add(&_probe, &_probe._tex_min, sizeof(_probe._tex_min))
SPRITE_VERTEX_LAYOUT.add(&_probe, &_probe._tex_max, sizeof(_probe._tex_max))
SPRITE_VERTEX_LAYOUT.add(&_probe, &_probe._color, sizeof(_probe._color))
SPRITE_VERTEX_LAYOUT.add(&_probe, &_probe._outline_color, sizeof(_probe._outline_color))
SPRITE_VERTEX_LAYOUT.add(&_probe, &_probe._glow_color, sizeof(_probe._glow_color))
SPRITE_VERTEX_LAYOUT.add(&_probe, &_probe._depth, sizeof(_probe._depth))
SPRITE_VERTEX_LAYOUT.add(&_probe, &_probe._scale, sizeof(_probe._scale))
SPRITE_VERTEX_LAYOUT.add(&_probe, &_probe._layer, sizeof(_probe._layer))
SPRITE_VERTEX_LAYOUT.add(&_probe, &_probe._id, sizeof(_probe._id))
SPRITE_VERTEX_LAYOUT.seal()


@cython.auto_pickle(False)
cdef class DynamicSpriteMeshStore(MeshStore):
    """The records of one frame, sorted far to near when uploaded. Storage persists between frames."""

    def __cinit__(self, *args, **kwargs):
        self._vertices = RecordArray(sizeof(SpriteVertex))
        self.count = 0

    @property
    def vertices(self):
        """A new list with every record held, as mappings, including those beyond the current batch."""
        cdef const SpriteVertex* records = <const SpriteVertex*>self._vertices.data()
        return [records[i] for i in range(self._vertices.count)]

    @property
    def raw(self):
        """A writable view of 32-bit floats over all records held, get_stride_size() / 4 per record (27);
        ValueError when the store has never held one, or when the stride (a subclass's) would reach
        past the records held. The view keeps the storage it shows alive."""
        return self._vertices.strided_float_view(self.get_stride_size())

    cdef int place(self, const SpriteVertex* v) except -1:
        if self.count == INT_MAX:
            raise OverflowError("a sprite batch holds at most %d records" % INT_MAX)
        if self.count < self._vertices.count:
            (<SpriteVertex*>self._vertices.data())[self.count] = v[0]
        else:
            self._vertices.push(v)
        self.count += 1
        return 0

    cdef SpriteVertex* claim(self, Py_ssize_t n, const SpriteVertex* filler) except NULL:
        if n <= 0 or n > INT_MAX - self.count:
            raise OverflowError("a sprite batch holds 1 to %d records, cannot add %d to %d"
                                % (INT_MAX, n, self.count))
        cdef Py_ssize_t needed = self.count + n
        if needed > self._vertices.count:
            self._vertices.reserve(needed)
            while self._vertices.count < needed:
                self._vertices.push(filler)
        cdef SpriteVertex* first = <SpriteVertex*>self._vertices.data() + self.count
        self.count = <int>needed
        return first

    cpdef void buffer_data(self) except *:
        """Sort the batch far to near and replace the GL buffer's contents with it."""
        cdef SpriteVertex* first = <SpriteVertex*>self._vertices.data()
        if self.count > 1:
            sort(first, first + self.count, compare_vertex_depth)
        self.bind()
        # In 64 bits: a batch of over 2^31 bytes is possible and must not wrap.
        cdef long long size = <long long>self.count * self.get_stride_size()
        # A stride that is not the record's (an override) must not make GL read past the records.
        if not 0 <= size <= <long long>self.count * <long long>sizeof(SpriteVertex):
            self.unbind()
            raise ValueError("cannot upload %d bytes from %d records of %d bytes"
                             % (size, self.count, sizeof(SpriteVertex)))
        glBufferData(GL_ARRAY_BUFFER, <GLsizeiptr>size, first if self.count else NULL, GL_DYNAMIC_DRAW)
        self.unbind()

    cpdef void add(self, Vector2f position, Vector2f extents, Vector2f offset, float rotation,
                   Vector2f texture, Vector2f texture_extents, Vector4f color, Vector4f outline_color,
                   Vector4f glow_color, float depth, float scale, float layer, float id) except *:
        """Add one record; `extents` is its upper corner, not a size."""
        refuse_none(position, "position", Vector2f)
        refuse_none(extents, "extents", Vector2f)
        refuse_none(offset, "offset", Vector2f)
        refuse_none(texture, "texture", Vector2f)
        refuse_none(texture_extents, "texture_extents", Vector2f)
        refuse_none(color, "color", Vector4f)
        refuse_none(outline_color, "outline_color", Vector4f)
        refuse_none(glow_color, "glow_color", Vector4f)
        cdef SpriteVertex v
        v._pos_min = position.data
        v._pos_max = extents.data
        v._offset = offset.data
        v._rotation = rotation
        v._tex_min = texture.data
        v._tex_max = texture_extents.data
        v._color = color.data
        v._outline_color = outline_color.data
        v._glow_color = glow_color.data
        v._depth = depth
        v._scale = scale
        v._layer = layer
        v._id = id
        self.add_vertex(v)

    cpdef void add_vertex(self, SpriteVertex v) except *:
        """Add one record, given from Python as a mapping of the 13 fields."""
        self.place(&v)

    cpdef void flush(self) except *:
        """Start the next batch; the storage and its old records stay."""
        self.count = 0

    cpdef int get_stride_size(self) except? -1:
        """Bytes per record."""
        return sizeof(SpriteVertex)


cdef inline bint is_plain_camera(object camera):
    """A camera of ours or of a compiled subclass: its members are its fields, no Python property can
    stand in for them."""
    cdef type kind = type(camera)
    return isinstance(camera, Camera) and not ((<PyTypeObject*>kind).tp_flags & Py_TPFLAGS_HEAPTYPE)


cdef int read_screen_frame(object camera, ScreenFrame* frame) except -1:
    cdef Rectanglef rectangle
    if is_plain_camera(camera) and (<Camera>camera)._viewport is not None:
        rectangle = (<Camera>camera)._viewport
        frame.width = rectangle.width
        frame.height = rectangle.height
    else:
        viewport = camera.viewport
        frame.width = viewport.width
        frame.height = viewport.height
    if frame.width == 0.0 or frame.height == 0.0:
        raise ZeroDivisionError("float division by zero")
    frame.sx = 2.0 / frame.width
    frame.sy = 2.0 / frame.height
    return 0


# A label hangs flat over the screen around its anchor; where it lies over a globe, the surface within
# its extent can be nearer than the anchor by up to some tenths of the anchor's distance near the limb.
# Drawing its fragments this fraction nearer keeps labels on the visible hemisphere whole, while a
# point on the far side lies much deeper behind the near surface than that and its label stays hidden.
LABEL_DEPTH_PULL = 0.25


cdef int project_anchor(object camera, Vector3 position, double* ndc, float* depth) except -1:
    """The anchor's normalised device x and y, and its clip w as the sort depth."""
    refuse_none(position, "position", Vector3)
    cdef Matrix4 view_projection
    if is_plain_camera(camera):
        view_projection = (<Camera>camera).view_projection
    else:
        view_projection = camera.view_projection
    require_value(view_projection, Matrix4)
    cdef const double* m = view_projection.m
    cdef double x = position.x, y = position.y, z = position.z
    cdef double px = m[0] * x + m[4] * y + m[8] * z + m[12]
    cdef double py = m[1] * x + m[5] * y + m[9] * z + m[13]
    cdef double pw = m[3] * x + m[7] * y + m[11] * z + m[15]
    if pw == 0.0:
        raise ZeroDivisionError("float division by zero")
    ndc[0] = px / pw
    ndc[1] = py / pw
    depth[0] = <float>pw
    return 0


cdef inline void place_glyph(SpriteVertex* v, PlacedGlyphs* placed):
    """A glyph record of a line turned into the list's record; the next glyph lies 0.001 deeper."""
    v._pos_min = pair((v._pos_min.x + placed.shift_x) * placed.frame.sx,
                      (v._pos_min.y + placed.shift_y) * placed.frame.sy)
    v._pos_max = pair((v._pos_max.x + placed.shift_x) * placed.frame.sx,
                      (v._pos_max.y + placed.shift_y) * placed.frame.sy)
    v._offset = placed.anchor
    v._rotation = placed.rotation
    v._depth = placed.depth
    v._layer = placed.layer
    v._id = placed.id
    placed.depth = <float>(placed.depth + 0.001)


# The texture target that each GLSL sampler type of a 2D texture or a texture array reads.
cdef dict SAMPLED_TARGETS = {
    GL_SAMPLER_2D: GL_TEXTURE_2D, GL_SAMPLER_2D_SHADOW: GL_TEXTURE_2D, GL_INT_SAMPLER_2D: GL_TEXTURE_2D,
    GL_UNSIGNED_INT_SAMPLER_2D: GL_TEXTURE_2D,
    GL_SAMPLER_2D_ARRAY: GL_TEXTURE_2D_ARRAY, GL_SAMPLER_2D_ARRAY_SHADOW: GL_TEXTURE_2D_ARRAY,
    GL_INT_SAMPLER_2D_ARRAY: GL_TEXTURE_2D_ARRAY, GL_UNSIGNED_INT_SAMPLER_2D_ARRAY: GL_TEXTURE_2D_ARRAY,
}


cdef tuple sampler_units(Program program, GLenum target):
    """(uniform, texture unit) for every sampler of `program`, when the texture to draw with is of
    `target` and bound on unit 0. GL refuses a draw in which samplers of two types read one unit, so a
    single type reads unit 0: the first that samples `target`, or the first of all when none does, so
    that a program with one sampler always reads the texture. Every other type reads a spare unit of its
    own, 1, 2 and on, where nothing of ours is bound."""
    cdef list types = []
    for uniform in program._uniforms.values():
        if (<Uniform>uniform).glsl_type == "sampler" and (<Uniform>uniform).gl_type not in types:
            types.append((<Uniform>uniform).gl_type)
    if not types:
        return ()
    cdef list order = [kind for kind in types if SAMPLED_TARGETS.get(kind) == target]
    order += [kind for kind in types if kind not in order]
    units = {kind: unit for unit, kind in enumerate(order)}
    return tuple((uniform, units[(<Uniform>uniform).gl_type]) for uniform in program._uniforms.values()
                 if (<Uniform>uniform).glsl_type == "sampler")


cdef inline Uniform required(Uniform uniform, str name):
    """The uniform that draw must set; KeyError naming it when the program lacks it."""
    if uniform is None:
        raise KeyError(name)
    return uniform


cdef inline float2 pair(double x, double y):
    cdef float2 result
    result.x = <float>x
    result.y = <float>y
    return result


@cython.auto_pickle(False)
cdef class BillboardList:
    """Sprites and glyph lines of one frame, drawn at their pixel size in one draw call."""

    def __cinit__(self, *args, **kwargs):
        self.raster_config = RasterConfig()
        config = <object>self.raster_config
        config.blending.enabled = True
        config.facet_culling.enabled = False
        config.blending.source_alpha_factor = GL_SRC_ALPHA
        config.blending.source_rgb_factor = GL_SRC_ALPHA
        config.blending.destination_rgb_factor = GL_ONE_MINUS_SRC_ALPHA
        config.blending.destination_alpha_factor = GL_ONE_MINUS_SRC_ALPHA
        config.depth_mask = False
        config.depth_clamp_enabled = False
        self.program = Program("billboard_list\\signed_depth_field_vs.glsl",
                               "billboard_list\\signed_depth_field_fs.glsl",
                               "billboard_list\\signed_depth_field_gs.glsl")
        self.mesh_store = DynamicSpriteMeshStore()
        self.vertex_description = SPRITE_VERTEX_LAYOUT.describe(self.mesh_store)
        self.vertex_array = VertexArray(self.vertex_description, None)
        self.pass_setup = PassSetup(self.raster_config, self.program, self.vertex_array)
        self.texture_sampler = TextureSampler(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP, GL_CLAMP, 1.0)
        self.depth_pull = LABEL_DEPTH_PULL
        # The shader files may be the host's own, which need declare no more than the record's
        # attributes, the two log-depth uniforms and one sampler: draw sets the rest only if declared.
        uniforms = self.program._uniforms
        self.logz_fcoef_uniform = uniforms.get("u_logz_fcoef")
        self.logz_near_uniform = uniforms.get("u_logz_near")
        self.depth_pull_uniform = uniforms.get("u_depth_pull")
        self.layered_uniform = uniforms.get("u_texture_layered")
        self.flat_sampler_units = sampler_units(self.program, GL_TEXTURE_2D)
        self.layered_sampler_units = sampler_units(self.program, GL_TEXTURE_2D_ARRAY)

    cpdef void add_sprite(self, Sprite sprite, orbit_camera, Vector3 position, Vector2 pixel_offset,
                          float rotation, Vector4f color, Vector4f outline, Vector4f glow, double scale,
                          float layer, float id) except *:
        """Place `sprite` at its pixel size times `scale`, centred on the projection of `position` and
        shifted by `pixel_offset` pixels (x right, y up)."""
        refuse_none(sprite, "sprite", Sprite)
        refuse_none(pixel_offset, "pixel_offset", Vector2)
        refuse_none(color, "color", Vector4f)
        refuse_none(outline, "outline", Vector4f)
        refuse_none(glow, "glow", Vector4f)
        cdef Vector2f bounds_min = sprite.sprite_bounds_min, bounds_max = sprite.sprite_bounds_max
        cdef Vector2f texture_min = sprite.texture_bounds_min, texture_max = sprite.texture_bounds_max
        require_value(bounds_min, Vector2f)
        require_value(bounds_max, Vector2f)
        require_value(texture_min, Vector2f)
        require_value(texture_max, Vector2f)
        cdef double ndc[2]
        cdef float depth
        cdef ScreenFrame frame
        project_anchor(orbit_camera, position, ndc, &depth)
        cdef double ex = <double>bounds_max.data.x - bounds_min.data.x
        cdef double ey = <double>bounds_max.data.y - bounds_min.data.y
        read_screen_frame(orbit_camera, &frame)
        cdef SpriteVertex v
        v._pos_min = pair((bounds_min.data.x * scale + ex * -0.5 * scale) * frame.sx,
                          (bounds_min.data.y * scale + ey * -0.5 * scale) * frame.sy)
        v._pos_max = pair((bounds_max.data.x * scale + ex * -0.5 * scale) * frame.sx,
                          (bounds_max.data.y * scale + ey * -0.5 * scale) * frame.sy)
        v._offset = pair(ndc[0] + pixel_offset.x * frame.sx, ndc[1] + pixel_offset.y * frame.sy)
        v._rotation = rotation
        v._tex_min = texture_min.data
        v._tex_max = texture_max.data
        v._color = color.data
        v._outline_color = outline.data
        v._glow_color = glow.data
        v._depth = depth
        v._scale = <float>scale
        v._layer = layer
        v._id = id
        self.mesh_store.add_vertex(v)

    cpdef void add_glyph_line2d(self, GlyphLine gl, orbit_camera, Vector2 pixel_offset, float rotation, float layer,
                                float id) except *:
        """Place the laid-out line with its origin `pixel_offset` pixels from the viewport's top-left
        corner (x right, y up: inside the viewport y is negative)."""
        refuse_none(gl, "gl", GlyphLine)
        refuse_none(pixel_offset, "pixel_offset", Vector2)
        cdef ScreenFrame frame
        read_screen_frame(orbit_camera, &frame)
        cdef double hx = -frame.width / 2.0, hy = frame.height / 2.0
        self.add_glyphs(gl, hx, hy, pixel_offset.x * frame.sx, pixel_offset.y * frame.sy,
                        &frame, 1.0, rotation, layer, id)

    cpdef void add_glyph_line(self, GlyphLine gl, orbit_camera, Vector3 position, Vector2 pixel_offset, float rotation,
                              float layer, float id) except *:
        """Place the laid-out line centred on the projection of `position`, shifted by `pixel_offset`
        pixels; its glyphs lie one thousandth deeper each, so the first is drawn last."""
        refuse_none(gl, "gl", GlyphLine)
        refuse_none(pixel_offset, "pixel_offset", Vector2)
        cdef double ndc[2]
        cdef float depth
        cdef ScreenFrame frame
        project_anchor(orbit_camera, position, ndc, &depth)
        read_screen_frame(orbit_camera, &frame)
        self.add_glyphs(gl, -gl.offset_x, -gl.offset_y,
                        ndc[0] + pixel_offset.x * frame.sx, ndc[1] + pixel_offset.y * frame.sy,
                        &frame, depth, rotation, layer, id)

    cdef int add_glyphs(self, GlyphLine gl, double shift_x, double shift_y, double offset_x, double offset_y,
                        const ScreenFrame* frame, float depth, float rotation, float layer,
                        float id) except -1:
        """One record per glyph record of the line: its pixel quad moved by (shift_x, shift_y) and
        scaled to normalised device units, anchored at (offset_x, offset_y)."""
        cdef list glyphs = gl.vertices
        cdef RecordArray packed = gl.records
        cdef PlacedGlyphs placed
        placed.shift_x, placed.shift_y = shift_x, shift_y
        placed.anchor = pair(offset_x, offset_y)
        placed.frame = frame
        placed.depth, placed.rotation, placed.layer, placed.id = depth, rotation, layer, id
        cdef Py_ssize_t i
        cdef const SpriteVertex* records
        cdef SpriteVertex v
        cdef SpriteVertex* target
        cdef DynamicSpriteMeshStore store = self.mesh_store
        # The line's packed copy of its records, when it holds exactly the records of its mappings.
        if glyphs is not None and packed is not None and packed.count == len(glyphs):
            records = <const SpriteVertex*>packed.data()
            # Our own store places a record as its add_vertex would, without a call through the table
            # for each glyph; a store of another class gets every record through its add_vertex.
            if type(store) is DynamicSpriteMeshStore:
                if packed.count:
                    target = store.claim(packed.count, records)
                    for i in range(packed.count):
                        target[i] = records[i]
                        place_glyph(&target[i], &placed)
                return 0
            for i in range(packed.count):
                v = records[i]
                place_glyph(&v, &placed)
                store.add_vertex(v)
            return 0
        for glyph in glyphs:
            v = glyph
            place_glyph(&v, &placed)
            store.add_vertex(v)
        return 0

    cpdef void add_sprite_vertex(self, SpriteVertex v) except *:
        """Add one ready record (from Python, a mapping of the 13 fields)."""
        self.mesh_store.add_vertex(v)

    cpdef void draw(self, context, orbit_camera, texture) except *:
        """Sort, upload and draw this frame's records with `texture` on unit 0 (a font page Texture2D
        or the interface TextureArray2D, whose layer each record's `_layer` picks), then empty the list."""
        if not 0.0 <= self.depth_pull < 1.0:
            raise ValueError("depth_pull must lie in [0, 1), got %r" % self.depth_pull)
        self.mesh_store.buffer_data()
        required(self.logz_fcoef_uniform, "u_logz_fcoef").value = orbit_camera.logz_fcoef
        required(self.logz_near_uniform, "u_logz_near").value = orbit_camera.near
        if self.depth_pull_uniform is not None:
            self.depth_pull_uniform.set_floats(&self.depth_pull, 1)
        layered = isinstance(texture, Texture) and (<Texture>texture).target == GL_TEXTURE_2D_ARRAY
        if self.layered_uniform is not None:
            self.layered_uniform.value = 1 if layered else 0
        for uniform, unit in (self.layered_sampler_units if layered else self.flat_sampler_units):
            (<Uniform>uniform).value = unit
        units = context.texture_units
        units.set_texture_sampler(0, self.texture_sampler)
        units.set_texture(0, texture)
        draw_with(context, GL_POINTS, self.mesh_store.count, self.pass_setup)
        unbind_vertex_array(self.vertex_array)
        units.set_texture_sampler(0, None)
        self.mesh_store.flush()
