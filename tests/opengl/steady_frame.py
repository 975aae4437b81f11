"""A small scene drawn frame after frame through the draw context, as a host draws it: run under a GL
call tracer to see what one steady frame asks of GL (tests/opengl/test_steady_frame.py).

The third frame is framed by two glHint calls on GL_FOG_HINT (GL_NICEST before, GL_FASTEST after),
which nothing else makes, so that the trace shows where it begins and ends.
"""
import ctypes
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
os.environ.setdefault("PYOPENGL_PLATFORM", "egl")

DRAWS = 24


def main():
    from velk.host import HeadlessContext
    context_holder = HeadlessContext()

    from OpenGL import GL

    from quallo.vector4f import Vector4f
    from tests.opengl.position_mesh import position_mesh
    from tests.shader_roots import use_test_shaders
    from velk.opengl.buffers.offscreen_target import OffscreenTarget
    from velk.opengl.buffers.vertex_array import VertexArray
    from velk.opengl.context import Context
    from velk.opengl.glsl.program import Program
    from velk.opengl.pass_setup import PassSetup
    from velk.opengl.raster_config.raster_config import RasterConfig
    from velk.opengl.stage_setup import StageSetup

    use_test_shaders()
    program = Program("glsl_tests\\flat_vs.glsl", "glsl_tests\\flat_fs.glsl", None)
    vertex_array = VertexArray(*position_mesh(((-1, -1), (1, -1), (1, 1), (-1, -1), (1, 1), (-1, 1))))
    # Two setups taking turns, so that state changes within the frame too.
    blended = RasterConfig()
    blended.blending.enabled = True
    blended.depth_test.enabled = True
    setups = (PassSetup(RasterConfig(), program, vertex_array), PassSetup(blended, program, vertex_array))
    colors = (Vector4f(1.0, 0.0, 0.0, 1.0), Vector4f(0.0, 0.5, 0.0, 0.5))
    stage = StageSetup()
    stage.frame_buffer = OffscreenTarget(16, 16)
    context = Context()

    def frame():
        context.begin_scene(stage)
        for draw in range(DRAWS):
            program.uniforms["u_color"].value = colors[draw & 1]
            program.uniforms["u_depth"].value = 0.0
            context.draw(GL.GL_TRIANGLES, 6, setups[draw & 1])
            vertex_array.unbind()
        context.end_scene()

    # Straight from the GL library, where a tracer that stands in for it sees the calls.
    gl_hint = ctypes.CDLL("libGL.so.1").glHint
    frame()
    frame()
    gl_hint(GL.GL_FOG_HINT, GL.GL_NICEST)
    frame()
    gl_hint(GL.GL_FOG_HINT, GL.GL_FASTEST)
    GL.glFinish()
    context_holder.release()


if __name__ == "__main__":
    main()
