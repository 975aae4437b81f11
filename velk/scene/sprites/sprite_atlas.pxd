from quallo.vector2f cimport Vector2f

# One named picture in an atlas image. The texture bounds are GL texture coordinates (v = 0 at the
# image's bottom row, as our textures store images bottom row first): `texture_bounds_min` is the
# picture's lower-left corner, `texture_bounds_max` its upper-right one. The sprite bounds are the
# picture's extent in pixels, lower-left corner to upper-right corner, with the picture's own
# lower-left corner at (0, 0): (0, 0) to (width, height). The billboard list centres such a
# rectangle on the point it places the sprite at.
cdef class Sprite:
    cdef readonly Vector2f texture_bounds_min
    cdef readonly Vector2f texture_bounds_max
    cdef readonly Vector2f sprite_bounds_min
    cdef readonly Vector2f sprite_bounds_max


# Named rectangles of one image, read from a JSON description beside it:
#     {"image": "ui.png", "sprites": {"NAME": {"x": X, "y": Y, "width": W, "height": H}, ...}}
# x and y in pixels from the image's top-left corner.
cdef class SpriteAtlas:
    cdef readonly str path          # the description file
    cdef readonly str image_path    # the image, in the description's folder
    cdef readonly int width         # image size in pixels
    cdef readonly int height
    cdef dict _sprites
    cpdef Sprite get_sprite(self, str name)
