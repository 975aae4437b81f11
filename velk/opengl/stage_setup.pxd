from quallo.math_structs cimport float3, float4x4
from quallo.rectanglef cimport Rectanglef
from velk.opengl.buffers.param_store cimport ParamStore
from velk.opengl.clear_state cimport ClearState

# Host image of the std140 block StageSetupBlock, 212 bytes, fields in offset order.
cdef struct StageSetupBlock:
    float4x4 view
    float4x4 proj
    float log_z_fcoef
    float log_z_near
    float padding0
    float padding1
    float3 eye_high
    float padding2
    float3 eye_low
    float padding3
    float3 view_dir_high
    float padding4
    float3 view_dir_low
    float view_width
    float view_height

cdef class StageSetup:
    cdef readonly ParamStore param_store
    cdef readonly ClearState clear_state
    cdef object _camera
    cdef object _frame_buffer
    cdef StageSetupBlock block
    cdef readonly list tags
    cpdef resize(self, Rectanglef viewport)
    cpdef apply(self)
