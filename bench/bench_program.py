"""Per-draw cost of a program: the uniforms a renderable sets every draw, then use().

Cases follow bench/run.py: `run(repeats)` yields (case, best seconds, floor seconds or None).
"""
import gc
import time

from quallo.matrix4f import Matrix4f
from quallo.vector4f import Vector4f

DRAWS = 10000


def best_time(step, repeats):
    best = float("inf")
    for _ in range(repeats):
        gc.collect()
        start = time.perf_counter()
        step()
        best = min(best, time.perf_counter() - start)
    return best


def run(repeats):
    from velk.opengl.glsl.program import Program
    program = Program("bench\\fullscreen_vs.glsl", "bench\\uniforms_fs.glsl")
    uniforms = program.uniforms
    world_hi, world_lo, color = Matrix4f(), Matrix4f(), Vector4f(1.0, 0.5, 0.25, 1.0)

    def unchanged():
        for _ in range(DRAWS):
            uniforms["u_mat4"].value = world_hi
            uniforms["u_mat3"].value = (1, 0, 0, 0, 1, 0, 0, 0, 1)
            uniforms["u_vec4"].value = color
            uniforms["u_sampler"].value = 0
            program.use()

    def one_changed():
        for draw in range(DRAWS):
            uniforms["u_mat4"].value = world_lo
            uniforms["u_vec4"].value = color
            uniforms["u_float"].value = draw
            uniforms["u_sampler"].value = 0
            program.use()

    yield "%d draws: 4 uniforms set, none changed, use()" % DRAWS, best_time(unchanged, repeats), None
    yield "%d draws: 4 uniforms set, 1 changed, use()" % DRAWS, best_time(one_changed, repeats), None
