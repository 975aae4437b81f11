"""The line batches fed from a Cython loop, as a drawable written in Cython would feed them."""
from quallo.transform cimport Transform
from quallo.vector4f cimport Vector4f
from velk.opengl.context cimport Context
from velk.opengl.gl cimport glFinish
from velk.scene.lines.ring_trace_store cimport CyclicLine
from velk.scene.lines.timed_trace_set cimport TimedTraceSet


def trace_frames(TimedTraceSet traces not None, Context context not None, stage_setup, list points,
                 int per_line, Vector4f color not None, Vector4f outline not None, float width, float id,
                 int frames, bint draw=True):
    """`frames` frames of every point (a list of Vector3) added as polylines of `per_line` points,
    then drawn, or without `draw` only uploaded as the draw would; ends with glFinish."""
    cdef Py_ssize_t i, count = len(points)
    cdef int in_line
    for _ in range(frames):
        for i in range(count):
            in_line = i % per_line
            if in_line == 0:
                traces.begin_line(points[i], color, outline, 0.0, width, id)
            elif in_line == per_line - 1:
                traces.end_line(points[i], color, outline, 0.0, width, id)
            else:
                traces.add_to_line(points[i], color, outline, 0.0, width, id)
        if draw:
            traces.draw(context, stage_setup)
        else:
            traces.mesh_store.buffer_data()
            traces.mesh_store.flush()
    glFinish()


def ring_frames(CyclicLine line not None, Context context not None, stage_setup, Transform transform not None,
                list points, Vector4f color not None, Vector4f outline not None, float id, int first_point,
                int frames):
    """One frame per point of `points` (a list of Vector3), from `first_point` on and wrapping: the
    point added to the trail, then the trail drawn; ends with glFinish."""
    cdef Py_ssize_t i, count = len(points)
    for i in range(first_point, first_point + frames):
        line.add_to_line(points[i % count], color, outline, id)
        line.draw(context, stage_setup, transform)
    glFinish()
