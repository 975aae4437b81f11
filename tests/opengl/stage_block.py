"""The stage setup block as the host record lays it out, and a camera of the host's kind to fill it."""
import math

from quallo.matrix4 import Matrix4
from quallo.rectanglef import Rectanglef
from quallo.vector3 import Vector3

# (offset, struct format) of every member, as the host record lays it out.
MEMBERS = {
    "view": (0, "16f"),
    "proj": (64, "16f"),
    "log_z_fcoef": (128, "f"),
    "log_z_near": (132, "f"),
    "eye_high": (144, "3f"),
    "eye_low": (160, "3f"),
    "view_dir_high": (176, "3f"),
    "view_dir_low": (192, "3f"),
    "view_width": (204, "f"),
    "view_height": (208, "f"),
}


class EarthCamera:
    """A camera of the host's kind: every member distinct, the eye far from the origin."""

    def __init__(self):
        self.viewport = Rectanglef(0, 0, 1280, 720)
        self.eye = Vector3(6378.137123456789, -4510.023456789, 1234.000000123)
        self.view_dir = Vector3(3.0, -4.0, 12.0)
        self.view_relative_eye = Matrix4.from_list([i + 0.5 for i in range(16)])
        self.projection = Matrix4.from_list([-(i + 0.25) / 3.0 for i in range(16)])
        self.logz_fcoef = 2.0 / math.log2(1.0e8 + 1.0)
        self.near = 0.001
        self.updates = 0

    def update(self):
        self.updates += 1
