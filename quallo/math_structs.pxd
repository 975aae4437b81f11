# Plain records shared by the math package and every vertex or uniform record built from it.
# All fields are packed 32-bit floats, so the records go into GPU buffers unchanged.

cdef struct float2:
    float x
    float y

cdef struct float3:
    float x
    float y
    float z

cdef struct float4:
    float x
    float y
    float z
    float w

# Column-major 4x4 float matrix: mCR is column C, row R, stored column after column, so the 64 bytes
# are what a GLSL mat4 reads.
cdef struct float4x4:
    float m00
    float m01
    float m02
    float m03
    float m10
    float m11
    float m12
    float m13
    float m20
    float m21
    float m22
    float m23
    float m30
    float m31
    float m32
    float m33

# A double vector split into the float nearest to it (hi) and the float nearest to the rest (lo).
cdef struct double_single3:
    float3 hi
    float3 lo
