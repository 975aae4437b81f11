from quallo.math_structs cimport float2, float4
from quallo.vector2 cimport Vector2
from quallo.vector2f cimport Vector2f
from quallo.vector3 cimport Vector3
from quallo.vector4f cimport Vector4f
from velk.opengl.buffers.mesh_store cimport MeshStore
from velk.opengl.buffers.record_array cimport RecordArray
from velk.opengl.buffers.vertex_array cimport VertexArray, VertexDescription
from velk.opengl.glsl.program cimport Program, Uniform
from velk.opengl.pass_setup cimport PassSetup
from velk.opengl.raster_config.raster_config cimport RasterConfig
from velk.opengl.texture_unit cimport TextureSampler
from velk.scene.sprites.sprite_atlas cimport Sprite
from velk.scene.sprites.typeface_sheet cimport GlyphLine

# One sprite or glyph: a quad drawn from one point, 108 bytes of packed 32-bit floats. It is also the
# vertex layout of the billboard program (stride 108), one attribute per field at locations 0 to 12
# in field order. The billboard list fills the positions in normalised device units; a glyph line
# fills them in pixels of the laid-out line, with `_offset` (0, 0).
cdef struct SpriteVertex:
    float2 _pos_min         # lower corner of the quad, relative to `_offset`
    float2 _pos_max         # upper corner of the quad, relative to `_offset`
    float2 _offset          # anchor point of the quad
    float _rotation
    float2 _tex_min         # texture coordinates at `_pos_min`
    float2 _tex_max         # texture coordinates at `_pos_max`
    float4 _color           # fill
    float4 _outline_color
    float4 _glow_color
    float _depth            # sort key: larger is farther and drawn earlier
    float _scale
    float _layer
    float _id               # pick id

# Far-to-near order: true when `a` is farther than `b`. NaN depths count as nearest of all, so the
# order stays a strict weak one and sorting never leaves the records.
cdef bint compare_vertex_depth(const SpriteVertex& a, const SpriteVertex& b) nogil


# One frame's records: filled during the frame, sorted far to near and uploaded by buffer_data, and
# emptied by flush. The storage only grows; `count` is the batch, the first records of `_vertices`.
cdef class DynamicSpriteMeshStore(MeshStore):
    cdef RecordArray _vertices
    cdef int count
    cpdef void add(self, Vector2f position, Vector2f extents, Vector2f offset, float rotation,
                   Vector2f texture, Vector2f texture_extents, Vector4f color, Vector4f outline_color,
                   Vector4f glow_color, float depth, float scale, float layer, float id) except *
    cpdef void add_vertex(self, SpriteVertex v) except *
    cpdef void flush(self) except *
    cpdef int get_stride_size(self) except? -1
    # Write `v` at index `count` (over a record of an earlier batch, or appended) and count it.
    cdef int place(self, const SpriteVertex* v) except -1
    # The next `n` (at least 1) records of the batch, to be written in place and counted at once: what
    # `n` calls of place would give, in one step. Slots that the storage does not hold yet are made
    # from `filler`. MemoryError or OverflowError leave the batch as it was.
    cdef SpriteVertex* claim(self, Py_ssize_t n, const SpriteVertex* filler) except NULL


# The camera members that placement reads, gathered once per call.
cdef struct ScreenFrame:
    double width        # viewport, pixels
    double height
    double sx           # one pixel in normalised device units
    double sy


# What every glyph of one placed line shares; `depth` steps on from glyph to glyph.
cdef struct PlacedGlyphs:
    double shift_x
    double shift_y
    float2 anchor
    const ScreenFrame* frame
    float depth
    float rotation
    float layer
    float id


# Screen-facing sprites and text of one frame, drawn as points in one draw call; the program's
# geometry stage makes each point a quad.
cdef class BillboardList:
    cdef PassSetup pass_setup
    cdef RasterConfig raster_config
    cdef Program program
    cdef VertexArray vertex_array
    cdef VertexDescription vertex_description
    cdef DynamicSpriteMeshStore mesh_store
    cdef TextureSampler texture_sampler
    # The fraction of its anchor's distance by which a record's fragments are drawn nearer the eye, so
    # that a flat label is not cut by a surface bulging nearer than its anchor within its extent.
    cdef public float depth_pull
    # The program's uniforms that draw sets, looked up once when the list is built: the two that the
    # program must have (None when it lacks one: draw then raises KeyError naming it), and those of
    # our own shaders that a program of the host's may leave out (None when it does).
    cdef Uniform logz_fcoef_uniform
    cdef Uniform logz_near_uniform
    cdef Uniform depth_pull_uniform
    cdef Uniform layered_uniform
    # The texture unit of each of the program's samplers, as (uniform, unit) pairs, for a 2D texture
    # and for a texture array: samplers of the texture's kind read unit 0, the others spare units.
    cdef tuple flat_sampler_units
    cdef tuple layered_sampler_units
    cpdef void add_sprite(self, Sprite sprite, orbit_camera, Vector3 position, Vector2 pixel_offset,
                          float rotation, Vector4f color, Vector4f outline, Vector4f glow, double scale,
                          float layer, float id) except *
    cpdef void add_glyph_line2d(self, GlyphLine gl, orbit_camera, Vector2 pixel_offset, float rotation, float layer,
                                float id) except *
    cpdef void add_glyph_line(self, GlyphLine gl, orbit_camera, Vector3 position, Vector2 pixel_offset, float rotation,
                              float layer, float id) except *
    cpdef void add_sprite_vertex(self, SpriteVertex v) except *
    cpdef void draw(self, context, orbit_camera, texture) except *
    # The records of a glyph line, each quad moved by (shift_x, shift_y) pixels, scaled to normalised
    # device units and anchored at `offset`; depths from `depth` on, 0.001 apart.
    cdef int add_glyphs(self, GlyphLine gl, double shift_x, double shift_y, double offset_x, double offset_y,
                        const ScreenFrame* frame, float depth, float rotation, float layer,
                        float id) except -1
