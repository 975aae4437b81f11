# cython: allow_none_for_extension_args=False
"""Sprites: named pictures in one atlas image, with the texture coordinates the billboard list draws."""
cimport cython
import json
import os

from quallo.vector2f cimport Vector2f
from velk.data_file cimport read_regular_file
from velk.image_file cimport image_size


@cython.auto_pickle(False)
cdef class Sprite:
    """Sprite(texture_bounds_min, texture_bounds_max, sprite_bounds_min, sprite_bounds_max): a picture's
    texture-coordinate corners and its pixel extent, lower-left corner first."""

    def __init__(self, Vector2f texture_bounds_min, Vector2f texture_bounds_max,
                 Vector2f sprite_bounds_min, Vector2f sprite_bounds_max):
        self.texture_bounds_min = texture_bounds_min
        self.texture_bounds_max = texture_bounds_max
        self.sprite_bounds_min = sprite_bounds_min
        self.sprite_bounds_max = sprite_bounds_max

    def __repr__(self):
        return "Sprite(texture (%g, %g)-(%g, %g), pixels (%g, %g)-(%g, %g))" % (
            self.texture_bounds_min.data.x, self.texture_bounds_min.data.y,
            self.texture_bounds_max.data.x, self.texture_bounds_max.data.y,
            self.sprite_bounds_min.data.x, self.sprite_bounds_min.data.y,
            self.sprite_bounds_max.data.x, self.sprite_bounds_max.data.y)


cdef int pixel_number(dict rectangle, str key, str where) except? -1:
    value = rectangle.get(key)
    # JSON numbers of a pixel grid: whole numbers only; bool is an int in Python but not a pixel count.
    if type(value) is not int:
        raise ValueError("%s: '%s' must be a whole number of pixels, not %r" % (where, key, value))
    return value


cdef Sprite sprite_of_rectangle(dict rectangle, int image_width, int image_height, str where):
    cdef int x = pixel_number(rectangle, "x", where)
    cdef int y = pixel_number(rectangle, "y", where)
    cdef int width = pixel_number(rectangle, "width", where)
    cdef int height = pixel_number(rectangle, "height", where)
    if width <= 0 or height <= 0:
        raise ValueError("%s: the rectangle must have a positive width and height, not %d x %d"
                         % (where, width, height))
    if x < 0 or y < 0 or x > image_width - width or y > image_height - height:
        raise ValueError("%s: the rectangle (%d, %d) %d x %d does not lie inside the %d x %d image"
                         % (where, x, y, width, height, image_width, image_height))
    cdef double w = image_width, h = image_height
    # Rows in the description count from the image's top; texture rows from its bottom.
    return Sprite(Vector2f(x / w, (image_height - y - height) / h),
                  Vector2f((x + width) / w, (image_height - y) / h),
                  Vector2f(0.0, 0.0), Vector2f(width, height))


@cython.auto_pickle(False)
cdef class SpriteAtlas:
    """SpriteAtlas(path): the sprites of the JSON description at `path` and the image beside it."""

    def __init__(self, str path):
        data = read_regular_file(path)
        try:
            description = json.loads(data.decode("utf-8"))
        except ValueError as error:
            raise ValueError("%s: not a sprite atlas description: %s" % (path, error)) from None
        if type(description) is not dict:
            raise ValueError("%s: the description must be a JSON object" % path)
        image = description.get("image")
        sprites = description.get("sprites")
        if type(image) is not str or not image:
            raise ValueError("%s: 'image' must name the atlas image" % path)
        # The image lies beside its description: no absolute path, no way out of that folder.
        if os.path.isabs(image) or os.path.normpath(image).split(os.sep)[0] == os.pardir:
            raise ValueError("%s: the image %r must lie in the description's folder" % (path, image))
        if type(sprites) is not dict:
            raise ValueError("%s: 'sprites' must map names to rectangles" % path)
        self.path = path
        self.image_path = os.path.join(os.path.dirname(path), image)
        # Only the size is needed here: the header alone is read.
        self.width, self.height = image_size(self.image_path)
        self._sprites = {}
        for name, rectangle in sprites.items():
            where = "%s: sprite %r" % (path, name)
            if type(rectangle) is not dict:
                raise ValueError("%s must be an object with x, y, width and height" % where)
            self._sprites[name] = sprite_of_rectangle(rectangle, self.width, self.height, where)

    @property
    def names(self):
        """The sprite names, in the order of the description."""
        return list(self._sprites)

    def __len__(self):
        return len(self._sprites)

    def __contains__(self, name):
        return name in self._sprites

    def __getitem__(self, str name):
        return self.get_sprite(name)

    cpdef Sprite get_sprite(self, str name):
        """The sprite called `name`; KeyError naming it when the atlas has none."""
        try:
            return self._sprites[name]
        except KeyError:
            raise KeyError("no sprite %r in %s" % (name, self.path)) from None
