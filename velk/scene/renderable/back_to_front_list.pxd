from quallo.transform cimport Transform
from velk.opengl.context cimport Context
from velk.opengl.stage_setup cimport StageSetup

# Draw calls of renderables deferred and replayed farthest first, by the depth that the stage setup's
# camera gives each call when it is queued.
cdef class BackToFrontList:
    # (depth, index) per queued call; index is the call's position in `entries`.
    cdef list sort_keys
    # (depth, renderable, stage_setup, transform, id) per queued call, in queue order.
    cdef list entries
    cpdef void draw(self, Context context)
    cpdef void queue_draw(self, renderable, StageSetup stage_setup, Transform transform, float id)
