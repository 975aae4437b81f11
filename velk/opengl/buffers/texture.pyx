"""Textures and the filter/wrap parameters they are made with.

Images are uploaded bottom row first (see velk.image_file), so texture coordinate (0, 0) is the
bottom-left corner of the picture, as it is for what a render target draws.

A texture binds itself only while it allocates or uploads, on whichever unit is active, and puts the
previous binding back afterwards: the draw context's record of what each unit holds stays true.
"""
from velk.image_file cimport DecodedImage, ImageSource, open_image
from velk.opengl.gl cimport *
from velk.opengl.gl_errors cimport check_gl, require_context
from velk.opengl.gl_owner cimport owner_is_current, require_owner, serial_for_new_object
from velk.opengl.glconst cimport *

cdef unsigned long long _next_serial = 0


cdef unsigned long long new_serial():
    global _next_serial
    _next_serial += 1
    return _next_serial


cdef GLenum binding_query(GLenum target):
    return GL_TEXTURE_BINDING_2D_ARRAY if target == GL_TEXTURE_2D_ARRAY else GL_TEXTURE_BINDING_2D


cdef int max_texture_size(str operation) except -1:
    """GL's largest texture side; GlError naming `operation` when no GL context is current, where GL
    would answer 0."""
    require_context(operation)
    cdef GLint size = 0
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size)
    return size


cdef void check_size(int width, int height, str operation) except *:
    if width < 0 or height < 0:
        raise ValueError("a texture cannot be %d x %d pixels" % (width, height))
    cdef int largest = max_texture_size(operation)
    if width > largest or height > largest:
        raise ValueError("a texture of %d x %d pixels exceeds the driver's limit of %d" % (width, height, largest))


cdef class TextureParameter2D:
    """How a texture is filtered and wrapped: four GL enumerants, fixed at construction."""

    def __cinit__(self, GLenum min_filter, GLenum mag_filter, GLenum wrap_s, GLenum wrap_t):
        self.min_filter = min_filter
        self.mag_filter = mag_filter
        self.wrap_s = wrap_s
        self.wrap_t = wrap_t

    def __repr__(self):
        return "TextureParameter2D(0x%x, 0x%x, 0x%x, 0x%x)" % (
            self.min_filter, self.mag_filter, self.wrap_s, self.wrap_t)

    cdef bint uses_mipmaps(self):
        return self.min_filter != GL_NEAREST and self.min_filter != GL_LINEAR

    cdef void apply(self, GLenum target):
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, self.min_filter)
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, self.mag_filter)
        glTexParameteri(target, GL_TEXTURE_WRAP_S, self.wrap_s)
        glTexParameteri(target, GL_TEXTURE_WRAP_T, self.wrap_t)
        # Without mipmaps a texture is complete only when it claims no levels beyond the first.
        glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, 1000 if self.uses_mipmaps() else 0)


class TextureParameters2D:
    """Shared parameter sets; "CLAMP" clamps to the edge texels."""
    LINEAR_MIPMAP_WRAP = TextureParameter2D(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT)
    LINEAR_MIPMAP_CLAMP = TextureParameter2D(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE,
                                             GL_CLAMP_TO_EDGE)
    LINEAR_WRAP = TextureParameter2D(GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT)
    LINEAR_CLAMP = TextureParameter2D(GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE)
    NEAREST_WRAP = TextureParameter2D(GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT)
    NEAREST_CLAMP = TextureParameter2D(GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE)


cdef TextureParameter2D DEFAULT_PARAMETERS = TextureParameters2D.NEAREST_CLAMP


cdef class Texture:
    """One GL texture object, owned: its name is deleted with the wrapper."""

    def __cinit__(self, *args, **kwargs):
        self.gl_context = serial_for_new_object(type(self).__name__ + "()")
        glGenTextures(1, &self.gl_id)
        self.serial = new_serial()
        self.parameters = DEFAULT_PARAMETERS

    def __dealloc__(self):
        if self.gl_id != 0 and owner_is_current(self.gl_context):
            glDeleteTextures(1, &self.gl_id)

    cdef GLuint bind_for_update(self) except? 0:
        cdef GLint previous = 0
        require_owner(self.gl_context, self)
        glGetIntegerv(binding_query(self.target), &previous)
        glBindTexture(self.target, self.gl_id)
        return <GLuint>previous

    cdef void restore_binding(self, GLuint previous):
        glBindTexture(self.target, previous)

    cdef void finish_levels(self):
        """With the texture bound: derive the smaller levels when its filter samples them."""
        if self.parameters.uses_mipmaps():
            glGenerateMipmap(self.target)

    cdef int require_target(self, str operation) except -1:
        if self.target == 0:
            raise TypeError("%s: a plain Texture has no GL target and no image; use Texture2D or TextureArray2D"
                            % operation)
        return 0

    cpdef void generate_mipmaps(self) except *:
        """Recompute the smaller levels from level 0, after something has drawn into it."""
        self.require_target("Texture.generate_mipmaps")
        cdef GLuint previous = self.bind_for_update()
        self.finish_levels()
        self.restore_binding(previous)


# Bytes per pixel of the formats and component types a texture can be read back in.
_FORMAT_COMPONENTS = {GL_RED: 1, GL_RG: 2, GL_RGB: 3, GL_RGBA: 4, GL_DEPTH_COMPONENT: 1}
_COMPONENT_BYTES = {GL_UNSIGNED_BYTE: 1, GL_BYTE: 1, GL_UNSIGNED_SHORT: 2, GL_SHORT: 2, GL_HALF_FLOAT: 2,
                    GL_UNSIGNED_INT: 4, GL_INT: 4, GL_FLOAT: 4}


cdef class Texture2D(Texture):
    """A 2D texture of a size and format; `from_file` makes one from an image file."""

    def read_pixels(self):
        """Level 0 as bytes, rows bottom first, in the texture's own format and component type."""
        cdef GLint alignment = 4
        if self.format not in _FORMAT_COMPONENTS or self.component_type not in _COMPONENT_BYTES:
            raise ValueError("cannot read back a texture of format 0x%x and type 0x%x"
                             % (self.format, self.component_type))
        cdef Py_ssize_t size = (<Py_ssize_t>self.width * self.height * _FORMAT_COMPONENTS[self.format]
                                * _COMPONENT_BYTES[self.component_type])
        cdef bytearray pixels = bytearray(size)
        cdef unsigned char[::1] view = pixels
        cdef GLuint previous = self.bind_for_update()
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment)
        glPixelStorei(GL_PACK_ALIGNMENT, 1)
        if size:
            glGetTexImage(GL_TEXTURE_2D, 0, self.format, self.component_type, &view[0])
        glPixelStorei(GL_PACK_ALIGNMENT, alignment)
        self.restore_binding(previous)
        return bytes(pixels)

    def __cinit__(self, *args, **kwargs):
        self.target = GL_TEXTURE_2D
        # What __init__ gives by default, so that one made without it can still be sized.
        self.internal_format = GL_RGBA8
        self.format = GL_RGBA
        self.component_type = GL_UNSIGNED_BYTE

    def __init__(self, int width, int height, TextureParameter2D parameters=None,
                 GLenum internal_format=GL_RGBA8, GLenum format=GL_RGBA, GLenum component_type=GL_UNSIGNED_BYTE):
        """Texture2D(width, height, parameters=None, internal_format=GL_RGBA8, format=GL_RGBA,
        component_type=GL_UNSIGNED_BYTE): contents undefined; parameters None means NEAREST_CLAMP."""
        if parameters is not None:
            self.parameters = parameters
        self.internal_format = internal_format
        self.format = format
        self.component_type = component_type
        check_size(width, height, "Texture2D")
        self.width = width
        self.height = height
        self.allocate(NULL)

    @staticmethod
    def from_file(str path not None, TextureParameter2D parameters=None):
        """An RGBA8 texture holding the image file at `path` (a filesystem path), mipmapped when
        `parameters` samples mipmaps. The file's size is checked against GL's largest texture from its
        header, before a pixel is decoded."""
        cdef int largest = max_texture_size("Texture2D.from_file")
        cdef DecodedImage image = open_image(path, largest, "a texture here").decode(4)
        cdef Texture2D texture = Texture2D.__new__(Texture2D)
        if parameters is not None:
            texture.parameters = parameters
        texture.internal_format = GL_RGBA8
        texture.format = GL_RGBA
        texture.component_type = GL_UNSIGNED_BYTE
        texture.width = image.width
        texture.height = image.height
        texture.allocate(image.pixels)
        return texture

    def __repr__(self):
        return "<Texture2D %d: %d x %d, format 0x%x>" % (self.gl_id, self.width, self.height, self.internal_format)

    cdef void allocate(self, const void* pixels) except *:
        cdef GLuint previous = self.bind_for_update()
        self.parameters.apply(GL_TEXTURE_2D)
        glTexImage2D(GL_TEXTURE_2D, 0, self.internal_format, self.width, self.height, 0, self.format,
                     self.component_type, pixels)
        self.finish_levels()
        self.restore_binding(previous)
        # Formats the driver refuses and memory it lacks show only here.
        check_gl("Texture2D of %d x %d, internal format 0x%x, format 0x%x, type 0x%x" % (
            self.width, self.height, self.internal_format, self.format, self.component_type))

    cpdef void resize(self, int width, int height) except *:
        """Reallocate at a new size; the contents become undefined. The same size changes nothing."""
        if width == self.width and height == self.height:
            return
        require_owner(self.gl_context, self)
        check_size(width, height, "Texture2D.resize")
        self.width = width
        self.height = height
        self.allocate(NULL)


cdef class TextureArray2D(Texture):
    """Layers of RGBA8 images of one size, sampled as sampler2DArray."""

    def __cinit__(self, *args, **kwargs):
        self.target = GL_TEXTURE_2D_ARRAY

    def __init__(self, int width, int height, int layers, TextureParameter2D parameters=None):
        check_size(width, height, "TextureArray2D")
        cdef GLint max_layers = 0
        glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &max_layers)
        if layers < 0 or layers > max_layers:
            raise ValueError("a texture array cannot have %d layers (the driver's limit is %d)" % (layers, max_layers))
        if parameters is not None:
            self.parameters = parameters
        self.internal_format = GL_RGBA8
        self.format = GL_RGBA
        self.component_type = GL_UNSIGNED_BYTE
        self.width = width
        self.height = height
        self.layers = layers
        cdef GLuint previous = self.bind_for_update()
        self.parameters.apply(GL_TEXTURE_2D_ARRAY)
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, width, height, layers, 0, GL_RGBA, GL_UNSIGNED_BYTE, NULL)
        self.finish_levels()
        self.restore_binding(previous)
        check_gl("TextureArray2D of %d x %d x %d" % (width, height, layers))

    def __repr__(self):
        return "<TextureArray2D %d: %d x %d x %d>" % (self.gl_id, self.width, self.height, self.layers)

    cpdef void load_layer_from_file(self, int layer, str path) except *:
        """Fill `layer` with the image file at `path`, which must have the array's size: checked from
        the file's header, before a pixel is decoded."""
        if layer < 0 or layer >= self.layers:
            raise IndexError("layer %d of a texture array of %d layers" % (layer, self.layers))
        cdef int largest = max_texture_size("TextureArray2D.load_layer_from_file")
        require_owner(self.gl_context, self)
        cdef ImageSource source = open_image(path, largest, "a texture here")
        if source.width != self.width or source.height != self.height:
            source.close()
            raise ValueError("%s is %d x %d pixels, the layers are %d x %d"
                             % (path, source.width, source.height, self.width, self.height))
        cdef DecodedImage image = source.decode(4)
        cdef GLuint previous = self.bind_for_update()
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layer, self.width, self.height, 1, GL_RGBA,
                        GL_UNSIGNED_BYTE, image.pixels)
        self.finish_levels()
        self.restore_binding(previous)
