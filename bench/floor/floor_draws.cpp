/*
 * Issues a mesh's draw calls with the program, colour, blend factors, cull face and depth test set
 * once by begin, so the loops change nothing per draw but the vertex-array binding and, when
 * alternating, the blend and cull switches.
 */
#include "floor_draws.h"

#include <cstring>

namespace floor_draws {
namespace {

void set_layered(bool on) {
    if (on) {
        glEnable(GL_BLEND);
        glEnable(GL_CULL_FACE);
    } else {
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
    }
}

}  // namespace

void begin(const Mesh& mesh) {
    glUseProgram(mesh.program);
    glUniform4fv(mesh.color_location, 1, mesh.color);
    glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ONE);
    glCullFace(GL_BACK);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    set_layered(false);
}

void set_color(const Mesh& mesh, const float color[4]) {
    // Compares bytes with mesh.color, the colour begin uploaded, not with the last colour sent.
    if (std::memcmp(color, mesh.color, sizeof mesh.color) != 0)
        glUniform4fv(mesh.color_location, 1, color);
}

void bind_and_draw(const Mesh& mesh) {
    glBindVertexArray(mesh.vertex_array);
    glDrawElements(GL_TRIANGLES, mesh.index_count, GL_UNSIGNED_INT, nullptr);
}

void unbind() {
    glBindVertexArray(0);
}

namespace {

inline void draw_mesh(const Mesh& mesh) {
    bind_and_draw(mesh);
    unbind();
}

}  // namespace

void draw_repeated(const Mesh& mesh, int draws) {
    begin(mesh);
    for (int draw = 0; draw < draws; ++draw)
        draw_mesh(mesh);
    glFinish();
}

void draw_alternating(const Mesh& mesh, int draws) {
    begin(mesh);
    for (int draw = 0; draw < draws; ++draw) {
        // Even draws run plain and odd draws layered, starting plain at draw 0.
        set_layered(draw & 1);
        draw_mesh(mesh);
    }
    glFinish();
}

}  // namespace floor_draws
