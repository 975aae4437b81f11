"""Read-back helpers for tests: they ask the real context what our code left behind (bindings, buffer
bytes, texture images, attribute state, block layouts), restoring the bindings they touch."""
import ctypes

import numpy as np
from OpenGL import GL


def integer(pname):
    return int(GL.glGetIntegerv(pname))


def buffer_bytes(target, buffer_id, size=None):
    """The bytes stored in GL buffer `buffer_id`, read through `target` (previous binding restored)."""
    binding = {GL.GL_ARRAY_BUFFER: GL.GL_ARRAY_BUFFER_BINDING,
               GL.GL_ELEMENT_ARRAY_BUFFER: GL.GL_ELEMENT_ARRAY_BUFFER_BINDING,
               GL.GL_UNIFORM_BUFFER: GL.GL_UNIFORM_BUFFER_BINDING,
               GL.GL_PIXEL_PACK_BUFFER: GL.GL_PIXEL_PACK_BUFFER_BINDING}[target]
    previous = integer(binding)
    GL.glBindBuffer(target, buffer_id)
    try:
        if size is None:
            size = int(GL.glGetBufferParameteriv(target, GL.GL_BUFFER_SIZE))
        data = (ctypes.c_ubyte * size)()
        if size:
            GL.glGetBufferSubData(target, 0, size, data)
        return bytes(data)
    finally:
        GL.glBindBuffer(target, previous)


def bound_buffer(store, binding):
    """The GL buffer name that `store.bind()` puts at `binding` (GL_UNIFORM_BUFFER_BINDING, ...), for
    stores that expose no name; the store is unbound again."""
    store.bind()
    try:
        return integer(binding)
    finally:
        store.unbind()


def texture_image(texture_id, width, height, layers=None, level=0, format=GL.GL_RGBA,
                  component_type=GL.GL_UNSIGNED_BYTE, dtype=np.uint8, channels=4):
    """Level `level` of a 2D texture as a (height, width, channels) array, or of a texture array as
    (layers, height, width, channels), row 0 at the bottom (previous binding restored)."""
    target, binding = ((GL.GL_TEXTURE_2D, GL.GL_TEXTURE_BINDING_2D) if layers is None
                       else (GL.GL_TEXTURE_2D_ARRAY, GL.GL_TEXTURE_BINDING_2D_ARRAY))
    previous = integer(binding)
    GL.glBindTexture(target, texture_id)
    GL.glPixelStorei(GL.GL_PACK_ALIGNMENT, 1)
    try:
        data = GL.glGetTexImage(target, level, format, component_type, outputType=bytes)
    finally:
        GL.glPixelStorei(GL.GL_PACK_ALIGNMENT, 4)
        GL.glBindTexture(target, previous)
    image = np.frombuffer(data, dtype=dtype).reshape(layers or 1, height, width, channels)
    return image[0] if layers is None else image


def uniform_block_layout(program, block_name):
    """(data size, {member name: byte offset}) of a linked program's uniform block, as the driver lays it
    out; member names without the "Block." prefix that drivers put before members of a named block."""
    block = GL.glGetUniformBlockIndex(program, block_name)
    assert block != GL.GL_INVALID_INDEX, block_name
    size, count = GL.GLint(), GL.GLint()
    GL.glGetActiveUniformBlockiv(program, block, GL.GL_UNIFORM_BLOCK_DATA_SIZE, size)
    GL.glGetActiveUniformBlockiv(program, block, GL.GL_UNIFORM_BLOCK_ACTIVE_UNIFORMS, count)
    count = count.value
    indices = (GL.GLint * count)()
    GL.glGetActiveUniformBlockiv(program, block, GL.GL_UNIFORM_BLOCK_ACTIVE_UNIFORM_INDICES, indices)
    uniform_indices = (GL.GLuint * count)(*indices)
    offsets = (GL.GLint * count)()
    GL.glGetActiveUniformsiv(program, count, uniform_indices, GL.GL_UNIFORM_OFFSET, offsets)
    names = []
    for index in uniform_indices:
        name, length = ctypes.create_string_buffer(256), GL.GLsizei()
        GL.glGetActiveUniformName(program, index, 256, length, name)
        names.append(name.value.decode())
    prefix = block_name + "."
    names = [name[len(prefix):] if name.startswith(prefix) else name for name in names]
    return size.value, dict(zip(names, offsets))


def vertex_attribute(vertex_array, location):
    """(enabled, components, GL type, normalised, stride, byte offset, buffer name) of one attribute of a
    vertex array object, as GL holds it."""
    def query(pname):
        value = GL.GLint()
        GL.glGetVertexAttribiv(location, pname, value)
        return value.value

    vertex_array.bind()
    try:
        offset = ctypes.c_void_p()
        GL.glGetVertexAttribPointerv(location, GL.GL_VERTEX_ATTRIB_ARRAY_POINTER, ctypes.byref(offset))
        return (bool(query(GL.GL_VERTEX_ATTRIB_ARRAY_ENABLED)), query(GL.GL_VERTEX_ATTRIB_ARRAY_SIZE),
                query(GL.GL_VERTEX_ATTRIB_ARRAY_TYPE), bool(query(GL.GL_VERTEX_ATTRIB_ARRAY_NORMALIZED)),
                query(GL.GL_VERTEX_ATTRIB_ARRAY_STRIDE), offset.value or 0,
                query(GL.GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING))
    finally:
        vertex_array.unbind()
