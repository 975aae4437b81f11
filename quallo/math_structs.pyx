"""Plain float records (float2, float3, float4, float4x4, double_single3) shared by the math package and
by every vertex or uniform record built from it; the declarations live in math_structs.pxd."""
