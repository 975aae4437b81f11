# cython: allow_none_for_extension_args=False
"""Deferred draw calls replayed back to front, for translucent renderables that blend over what lies
behind them."""
cimport cython


@cython.auto_pickle(False)
cdef class BackToFrontList:
    """A list of renderable draw calls, replayed with the largest camera depth first.

    `queue_draw` fixes each call's depth at once, from `stage_setup.camera.compute_depth` of the
    transform's world position; `draw` replays every queued call through the renderable's own `draw`
    and empties the list. Calls of equal depth (as 32-bit floats) replay the later-queued first.
    """

    def __cinit__(self):
        self.sort_keys = []
        self.entries = []

    cpdef void draw(self, Context context):
        # Errors are reported and end the pass; the list then stays whole and the next draw replays
        # every call again.
        cdef Py_ssize_t position = 0
        self.sort_keys.sort(reverse=True)
        # A renderable may queue further calls while it draws: they join this pass, last.
        while position < len(self.sort_keys):
            depth, renderable, stage_setup, transform, id = self.entries[self.sort_keys[position][1]]
            renderable.draw(context, stage_setup, transform, id)
            position += 1
        self.sort_keys = []
        self.entries = []

    cpdef void queue_draw(self, renderable, StageSetup stage_setup, Transform transform, float id):
        # A camera that cannot say how deep the call lies is reported, and nothing is queued.
        cdef double measured = stage_setup.camera.compute_depth(transform.world_position)
        cdef float depth = <float>measured
        self.sort_keys.append((depth, len(self.entries)))
        self.entries.append((depth, renderable, stage_setup, transform, id))
