/*
 * Draws many small tinted meshes. The shared raster state and the uniform block's binding are set
 * once per frame. Then each object gets its own program, a freshly split world matrix, a colour,
 * an id, and two draws of its vertex array.
 */
#include "floor_renderables.h"

namespace floor_renderables {

void draw_frame(const Object* objects, int count, GLuint block_point, GLuint block_buffer, int draw_buffers) {
    glEnable(GL_BLEND);
    // Blending stays on for draw buffer 0 alone; buffers 1 to draw_buffers - 1 are written
    // unblended.
    for (int buffer = 1; buffer < draw_buffers; ++buffer)
        glDisablei(GL_BLEND, buffer);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_CLAMP);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glBindBufferBase(GL_UNIFORM_BUFFER, block_point, block_buffer);
    float hi[16], lo[16];
    for (int index = 0; index < count; ++index) {
        const Object& object = objects[index];
        for (int element = 0; element < 16; ++element) {
            hi[element] = static_cast<float>(object.world[element]);
            // lo keeps what the float cast dropped; 16777217.0 gives hi 16777216 and lo 1.
            lo[element] = static_cast<float>(object.world[element] - static_cast<double>(hi[element]));
        }
        glUseProgram(object.program);
        glUniformMatrix4fv(object.world_hi_location, 1, GL_FALSE, hi);
        glUniformMatrix4fv(object.world_lo_location, 1, GL_FALSE, lo);
        glUniform4fv(object.color_location, 1, object.color);
        glUniform1f(object.id_location, object.id);
        glBindVertexArray(object.vertex_array);
        glDrawElements(GL_TRIANGLES, object.index_count, GL_UNSIGNED_INT, nullptr);
        glDrawElements(GL_LINES, object.index_count, GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
    }
    // Waits for the GPU to complete the frame, so a timing around this call covers the draws and
    // not only their submission.
    glFinish();
}

}  // namespace floor_renderables
