"""The plain C++ satellite frame (bench/floor/floor_scene.*), fed from a built globe scene.

It reads the GL names of the scene's own programs, vertex arrays and buffers, and the records its
drawables would make (orbit points, trail points, glyph quads), so that the floor issues the same GL
calls for the same records as velk does.
"""
from libcpp.vector cimport vector

from quallo.matrix4 cimport Matrix4
from quallo.vector3 cimport Vector3
from quallo.vector4f cimport Vector4f
from velk.opengl.gl cimport GLint, GLsizei, GLuint
from velk.opengl.glsl.program cimport Program, Uniform
from velk.scene.lines.ring_trace_store cimport CyclicLine
from velk.scene.lines.timed_trace_set cimport TimedTraceSet
from velk.scene.renderable.icosahedron cimport Icosahedron
from velk.scene.sprites.billboard_list cimport BillboardList, SpriteVertex
from velk.scene.sprites.typeface_sheet cimport GlyphLine


cdef extern from "floor_scene.h" namespace "floor_scene" nogil:
    cdef struct Float4:
        float x, y, z, w
    cdef struct Split3:
        float hi[3]
        float lo[3]
    cdef struct TraceVertex:
        pass
    cdef struct TrailVertex:
        Split3 position
        Float4 color
        Float4 outline
        float id
    cdef struct FloorSprite "floor_scene::SpriteVertex":
        pass
    cdef struct Body:
        GLuint program
        GLint world_hi, world_lo, id
        GLuint vertex_array
        GLsizei index_count
    cdef struct Lines:
        GLuint program, vertex_array, buffer
    cdef struct Labels:
        GLuint program, vertex_array, buffer, sampler
    cdef struct Trail:
        GLuint program, vertex_array, buffer
        int total_vertices
        int cursor
    cdef struct Satellite:
        double position[3]
        double scale
        float body_id
        const double* orbit
        int orbit_points
        Float4 orbit_color
        float orbit_id
        Trail trail
        TrailVertex newest
        const FloorSprite* glyphs
        int glyph_count
        double glyph_shift[2]
        double pixel_offset[2]
        float label_id
    cdef struct View:
        double view_projection[16]
        double width, height
    void draw_satellites(const Body& body, const Lines& lines, const Labels& labels, const View& view,
                         Satellite* satellites, int count, vector[TraceVertex]& traces,
                         vector[FloorSprite]& sprites)


cdef GLint location(Program program, str name) except? -2:
    return (<Uniform>program._uniforms[name]).location


cdef void split(double value, float* hi, float* lo):
    hi[0] = <float>value
    lo[0] = <float>(value - <double>hi[0])


cdef class FloorScene:
    """The satellites of `scene` (a tools.globe_scene.GlobeScene) as the floor draws them, seen by `camera`."""
    cdef Body body
    cdef Lines lines
    cdef Labels labels
    cdef View view
    cdef vector[Satellite] satellites
    cdef vector[vector[double]] orbits
    cdef vector[vector[SpriteVertex]] glyphs
    cdef vector[TraceVertex] traces
    cdef vector[FloorSprite] sprites

    def __init__(self, scene, camera, double label_offset):
        cdef Icosahedron body = scene.body
        cdef TimedTraceSet traces = scene.traces
        cdef BillboardList labels = scene.labels
        cdef Matrix4 view_projection = camera.view_projection
        cdef CyclicLine trail
        cdef GlyphLine line
        cdef Satellite record
        cdef Vector3 point
        cdef Vector4f color
        cdef int i, k
        self.body.program = body.program.gl_id
        self.body.world_hi = location(body.program, "u_world_hi")
        self.body.world_lo = location(body.program, "u_world_lo")
        self.body.id = location(body.program, "u_id")
        self.body.vertex_array = body.geometry.vertex_array.gl_id
        self.body.index_count = len(body.geometry.indexbuffer)
        self.lines.program = traces.program.gl_id
        self.lines.vertex_array = traces.vertex_array.gl_id
        self.lines.buffer = traces.mesh_store._gl_id
        self.labels.program = labels.program.gl_id
        self.labels.vertex_array = labels.vertex_array.gl_id
        self.labels.buffer = labels.mesh_store._gl_id
        self.labels.sampler = labels.texture_sampler.gl_id
        for i in range(16):
            self.view.view_projection[i] = view_projection.m[i]
        self.view.width = camera.viewport.width
        self.view.height = camera.viewport.height

        count = len(scene.satellites)
        self.orbits.resize(count)
        self.glyphs.resize(count)
        for i, satellite in enumerate(scene.satellites):
            point = satellite.position
            record.position[:] = [point.x, point.y, point.z]
            record.scale = satellite.transform.scale.x
            record.body_id, record.orbit_id = satellite.body_id, satellite.orbit_id
            for point in satellite.orbit:
                self.orbits[i].push_back(point.x)
                self.orbits[i].push_back(point.y)
                self.orbits[i].push_back(point.z)
            record.orbit_points = len(satellite.orbit)
            color = satellite.color
            record.orbit_color.x, record.orbit_color.y, record.orbit_color.z, record.orbit_color.w = \
                color.data.x, color.data.y, color.data.z, 0.75
            trail = satellite.trail
            record.trail.program = trail.program.gl_id
            record.trail.vertex_array = trail.vertex_array.gl_id
            record.trail.buffer = trail.mesh_store._gl_id
            record.trail.total_vertices = trail.total_vertices
            record.trail.cursor = trail.mesh_store.cursor
            point = satellite.position
            for k, value in enumerate((point.x, point.y, point.z)):
                split(value, &record.newest.position.hi[k], &record.newest.position.lo[k])
            record.newest.color.x = record.newest.color.y = record.newest.color.z = record.newest.color.w = 1.0
            record.newest.outline.x = record.newest.outline.y = record.newest.outline.z = record.newest.outline.w = 0.0
            record.newest.id = satellite.trail_id
            line = satellite.label
            for glyph in line.vertices:
                self.glyphs[i].push_back(glyph)
            record.glyph_count = len(line.vertices)
            record.glyph_shift[:] = [-line.offset_x, -line.offset_y]
            record.pixel_offset[:] = [0.0, label_offset]
            record.label_id = satellite.label_id
            self.satellites.push_back(record)
        for i in range(count):
            self.satellites[i].orbit = self.orbits[i].data()
            self.satellites[i].glyphs = <const FloorSprite*>self.glyphs[i].data()

    def draw(self):
        """One frame of every satellite."""
        draw_satellites(self.body, self.lines, self.labels, self.view, self.satellites.data(),
                        <int>self.satellites.size(), self.traces, self.sprites)

    @property
    def records(self):
        """(orbit records, glyph records) of the last frame."""
        return self.traces.size(), self.sprites.size()
