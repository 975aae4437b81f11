"""The sprite record as other modules cimport it: 108 packed bytes, fields where the shaders read them."""
import ctypes
import struct

from OpenGL import GL

from tests.gl_drawing import RenderTarget
from tests.gl_queries import buffer_bytes
from tests.scene.sprites.conftest import RECORD_FIELDS
from tests.scene.sprites.sprite_records import DEPTH_INDEX, numbered
from velk.scene.sprites.billboard_list import BillboardList


def test_the_record_is_packed_in_field_order(fields):
    assert fields.SIZE == 108
    assert fields.OFFSETS == [offset for _, offset, _ in RECORD_FIELDS]
    assert fields.SIZES == [4 * components for _, _, components in RECORD_FIELDS]


CAPTURE = """
#version 330
layout(location = 0) in vec2 a0; layout(location = 1) in vec2 a1; layout(location = 2) in vec2 a2;
layout(location = 3) in float a3; layout(location = 4) in vec2 a4; layout(location = 5) in vec2 a5;
layout(location = 6) in vec4 a6; layout(location = 7) in vec4 a7; layout(location = 8) in vec4 a8;
layout(location = 9) in float a9; layout(location = 10) in float a10; layout(location = 11) in float a11;
layout(location = 12) in float a12;
out vec2 o0; out vec2 o1; out vec2 o2; out float o3; out vec2 o4; out vec2 o5; out vec4 o6; out vec4 o7;
out vec4 o8; out float o9; out float o10; out float o11; out float o12;
void main()
{
    o0 = a0; o1 = a1; o2 = a2; o3 = a3; o4 = a4; o5 = a5; o6 = a6; o7 = a7; o8 = a8; o9 = a9; o10 = a10;
    o11 = a11; o12 = a12;
    gl_Position = vec4(0.0);
}
"""


def capture_attributes(vertex_array, count):
    """What a vertex shader reads at locations 0 to 12 of `count` points of the vertex array, captured
    with transform feedback as 27 floats per point."""
    shader = GL.glCreateShader(GL.GL_VERTEX_SHADER)
    GL.glShaderSource(shader, CAPTURE)
    GL.glCompileShader(shader)
    program = GL.glCreateProgram()
    GL.glAttachShader(program, shader)
    names = [("o%d" % i).encode() for i in range(13)]
    varyings = (ctypes.POINTER(ctypes.c_char) * 13)(*[ctypes.cast(ctypes.c_char_p(n), ctypes.POINTER(ctypes.c_char))
                                                      for n in names])
    GL.glTransformFeedbackVaryings(program, 13, varyings, GL.GL_INTERLEAVED_ATTRIBS)
    GL.glLinkProgram(program)
    assert GL.glGetProgramiv(program, GL.GL_LINK_STATUS), GL.glGetProgramInfoLog(program)
    captured = GL.glGenBuffers(1)
    GL.glBindBuffer(GL.GL_TRANSFORM_FEEDBACK_BUFFER, captured)
    GL.glBufferData(GL.GL_TRANSFORM_FEEDBACK_BUFFER, 108 * count, None, GL.GL_STATIC_READ)
    GL.glBindBufferBase(GL.GL_TRANSFORM_FEEDBACK_BUFFER, 0, captured)
    GL.glUseProgram(program)
    GL.glEnable(GL.GL_RASTERIZER_DISCARD)
    vertex_array.bind()
    GL.glBeginTransformFeedback(GL.GL_POINTS)
    GL.glDrawArrays(GL.GL_POINTS, 0, count)
    GL.glEndTransformFeedback()
    vertex_array.unbind()
    GL.glDisable(GL.GL_RASTERIZER_DISCARD)
    GL.glUseProgram(0)
    data = (ctypes.c_ubyte * (108 * count))()
    GL.glGetBufferSubData(GL.GL_TRANSFORM_FEEDBACK_BUFFER, 0, 108 * count, data)
    GL.glBindBufferBase(GL.GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0)
    GL.glBindBuffer(GL.GL_TRANSFORM_FEEDBACK_BUFFER, 0)
    GL.glDeleteBuffers(1, [captured])
    GL.glDeleteProgram(program)
    GL.glDeleteShader(shader)
    return bytes(data)


def test_the_driver_holds_and_reads_the_records_field_by_field(fields):
    sprites = BillboardList()
    store = fields.store(sprites)
    depths = [3.5, -1.0, 9.0, 0.25]
    for n, depth in enumerate(depths):
        sprites.add_sprite_vertex(numbered(n + 1, depth))
    store.buffer_data()
    order = sorted(range(len(depths)), key=lambda n: -depths[n])
    expected = b"".join(struct.pack("<27f", *[(n + 1) * 100.0 + i if i != DEPTH_INDEX else depths[n]
                                              for i in range(27)]) for n in order)
    assert buffer_bytes(GL.GL_ARRAY_BUFFER, store.gl_id) == expected
    target = RenderTarget(1, 1)
    with target:
        assert capture_attributes(fields.vertex_array(sprites), len(depths)) == expected
    target.release()
