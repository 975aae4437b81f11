# What the two screen cards (OverlayCard, CoverCard) share: the one point they draw, its vertex
# layout, and the steps of their draw after the uniforms are set.
from quallo.vector3f cimport Vector3f
from velk.opengl.buffers.vertex_array cimport VertexArray, VertexAttribute, VertexDescription
from velk.opengl.buffers.vertex_types cimport PosMeshStore
from velk.opengl.glconst cimport GL_FLOAT, GL_POINTS
from velk.opengl.pass_setup cimport PassSetup
from velk.scene.draw_steps cimport draw_with, unbind_vertex_array


# A new position store holding the card's one point (0, 0, 0), uploaded.
cdef inline PosMeshStore card_point_store():
    cdef PosMeshStore store = PosMeshStore()
    store.add(Vector3f(0.0, 0.0, 0.0))
    store.buffer_data()
    return store


# A new vertex description over `store`: the position at location 0.
cdef inline VertexDescription card_point_description(PosMeshStore store):
    cdef VertexDescription description = VertexDescription()
    description.add_attribute(VertexAttribute(store, 0, 3, GL_FLOAT, False, 0))
    return description


# Bind `texture` on unit 0, draw the store's points, unbind the vertex array. `context` is any object
# with `texture_units` and `draw`.
cdef inline int draw_card(texture, context, PassSetup pass_setup, PosMeshStore store,
                          VertexArray vertex_array) except -1:
    context.texture_units.set_texture(0, texture)
    draw_with(context, GL_POINTS, <int>store._vertices.size(), pass_setup)
    return unbind_vertex_array(vertex_array)
