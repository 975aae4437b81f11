/*
 * Draws the atmosphere shell a given number of times under one fixed raster state. begin sets
 * blending, culling, depth test without depth writes, the program, both uniform-buffer bindings
 * and the uniforms once. Each draw then rewrites the sun and distance members, re-uploads the
 * whole block and issues one indexed draw, and end switches the raster state back off.
 */
#include "floor_air_shell.h"

#include <cmath>
#include <cstring>

namespace floor_air_shell {
namespace {

// Byte offsets of the per-frame members of the block.
constexpr int SUN_DIR = 0;
// Bytes 12 to 27 and 32 to 79 of the block are never written here; they keep whatever the host put
// there.
constexpr int CAM_HEIGHT_SQR = 28;

void begin(const Shell& shell) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glUseProgram(shell.program);
    glBindBufferBase(GL_UNIFORM_BUFFER, shell.stage_binding, shell.stage_buffer);
    glBindBufferBase(GL_UNIFORM_BUFFER, shell.block_binding, shell.block_buffer);
    glUniformMatrix4fv(shell.world_hi_location, 1, GL_FALSE, shell.world_hi);
    glUniformMatrix4fv(shell.world_lo_location, 1, GL_FALSE, shell.world_lo);
    glUniform1f(shell.id_location, shell.id);
}

// Only the switches and the depth mask are restored; the blend factors, cull and front face, depth
// function, program and bindings stay as begin left them.
void end() {
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
}

// The sun direction made a unit vector and the eye's squared distance, as float arithmetic gives them.
void refresh_block(Shell& shell) {
    float length = std::sqrt(shell.sun[0] * shell.sun[0] + shell.sun[1] * shell.sun[1] + shell.sun[2] * shell.sun[2]);
    float sun[3] = {shell.sun[0] / length, shell.sun[1] / length, shell.sun[2] / length};
    float height_sqr = shell.eye[0] * shell.eye[0] + shell.eye[1] * shell.eye[1] + shell.eye[2] * shell.eye[2];
    std::memcpy(shell.block + SUN_DIR, sun, sizeof sun);
    std::memcpy(shell.block + CAM_HEIGHT_SQR, &height_sqr, sizeof height_sqr);
}

}  // namespace

void draw(Shell& shell, int draws) {
    begin(shell);
    for (int draw = 0; draw < draws; ++draw) {
        refresh_block(shell);
        glBindVertexArray(0);
        glBindBuffer(GL_UNIFORM_BUFFER, shell.block_buffer);
        // Replacing the storage of the same buffer object keeps the indexed binding made in begin
        // pointing at the new data.
        glBufferData(GL_UNIFORM_BUFFER, sizeof shell.block, shell.block, GL_DYNAMIC_DRAW);
        glBindBuffer(GL_UNIFORM_BUFFER, 0);
        glBindVertexArray(shell.vertex_array);
        glDrawElements(GL_TRIANGLES, shell.index_count, GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
    }
    glFinish();
    end();
}

}  // namespace floor_air_shell
