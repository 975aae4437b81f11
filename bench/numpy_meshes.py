"""The graticule and the crowned orb generated with numpy and uploaded through PyOpenGL: what a host
would write without velk, as a yardstick beside velk's generators and their plain C++ floor.

Both compute each distinct point once, whole arrays at a time, with the formulas of the meshes; they
make the same number of records and indices (the crowned orb's in an order of its own), which the
benchmark checks before timing.
"""
import numpy as np
from OpenGL import GL

HALF_PI = 1.5707963267948966
PI = 3.141592653589793
TWO_PI = 6.283185307179586
DEGREE = 0.017453292519943295
QUADRANTS = ((0.0, HALF_PI), (HALF_PI, PI), (PI, 4.71238898038469), (4.71238898038469, TWO_PI))


def split_double(values):
    """(hi, lo) float32 parts of float64 values."""
    hi = values.astype(np.float32)
    return hi, (values - hi).astype(np.float32)


def position_records(x, y, z):
    """Position-only records, (n, 6) float32: hi.xyz, lo.xyz."""
    records = np.empty((x.size, 6), dtype=np.float32)
    records[:, 0], records[:, 3] = split_double(x)
    records[:, 1], records[:, 4] = split_double(y)
    records[:, 2], records[:, 5] = split_double(z)
    return records


def graticule_arrays(ecc, radius):
    e2 = ecc * ecc
    phi = (np.arange(181) * DEGREE - HALF_PI)[:, None]
    lam = (np.arange(361) * DEGREE - PI)[None, :]
    sin_phi, cos_phi = np.sin(phi), np.cos(phi)
    n = radius / np.sqrt(1.0 - (e2 * sin_phi) * sin_phi)
    x = n * (np.cos(lam) * cos_phi)
    y = n * (cos_phi * np.sin(lam))
    z = np.broadcast_to(((1.0 - e2) * n) * sin_phi, x.shape)
    records = position_records(x.ravel(), y.ravel(), z.ravel())
    i = (np.arange(360)[None, :] + np.arange(180)[:, None] * 361).astype(np.uint32)
    indices = np.stack([i, i + 361, i + 1, i + 1, i + 361, i + 362], axis=-1).ravel()
    return records, indices


class _Points:
    """Parameter points (longitude, latitude) collected as arrays, numbered in order."""

    def __init__(self):
        self.lam, self.phi, self.count = [], [], 0

    def add(self, lam, phi):
        lam, phi = np.broadcast_arrays(np.asarray(lam, dtype=np.float64), np.asarray(phi, dtype=np.float64))
        ids = np.arange(self.count, self.count + lam.size).reshape(lam.shape)
        self.lam.append(lam.ravel())
        self.phi.append(phi.ravel())
        self.count += lam.size
        return ids


def crowned_orb_arrays(ecc, radius, depth):
    e2 = ecc * ecc
    cap_rows = 2.0 * depth + 1.0
    first = int(1.0 / (1.0 - ((cap_rows - 1.0) * (cap_rows - 1.0)) / (cap_rows * cap_rows)))
    grid_rows = int(2.0 ** depth)
    cap_fraction = first / grid_rows
    step = 1.0 / grid_rows
    points, triangles = _Points(), []

    def cap_phi(row, pole):
        return pole * (HALF_PI - (row * row / (cap_rows * cap_rows)) * (cap_fraction * HALF_PI))

    for pole in (1.0, -1.0):
        north = pole > 0
        for lon0, lon1 in QUADRANTS:
            # The cap: row 1 is the edge lon0-lon1; each split level halves every segment and makes two
            # rows with the halved longitudes.
            pole_point = points.add(0.0, pole * HALF_PI)
            lam = np.array([lon0, lon1])
            row = points.add(lam, cap_phi(1.0, pole))
            triangles.append(np.array([[pole_point, row[1], row[0]] if north else [pole_point, row[0], row[1]]]))
            for level in range(depth):
                y = 2.0 * level + 1.0
                halved = np.empty(2 * lam.size - 1)
                halved[0::2] = lam
                halved[1::2] = (lam[:-1] + lam[1:]) * 0.5
                lam = halved
                o = points.add(lam, cap_phi(y + 1.0, pole))
                e = points.add(lam, cap_phi(y + 2.0, pole))
                v_left, v_right = row[:-1], row[1:]
                o_left, o_mid, o_right = o[0:-1:2], o[1::2], o[2::2]
                e_left, e_mid, e_right = e[0:-1:2], e[1::2], e[2::2]
                if north:
                    v1, v2, o1, o2, e1, e2_ = v_left, v_right, o_left, o_right, e_left, e_right
                else:
                    v1, v2, o1, o2, e1, e2_ = v_right, v_left, o_right, o_left, e_right, e_left
                triangles.append(np.stack([
                    np.stack([v1, v2, o_mid], -1), np.stack([v1, o_mid, o1], -1),
                    np.stack([o2, o_mid, v2], -1), np.stack([o1, o_mid, e1], -1),
                    np.stack([e1, o_mid, e_mid], -1), np.stack([o_mid, o2, e_mid], -1),
                    np.stack([e_mid, o2, e2_], -1)], axis=1).reshape(-1, 3))
                row = e
            # The grid below the cap, rows first_grid_row .. grid_rows, one point per row and column.
            columns = ((np.arange(grid_rows + 1) * step) * PI) * 0.5 + lon0
            ys = np.arange(first, grid_rows + 1) * step
            grid = points.add(columns[None, :], (pole * (HALF_PI - (ys * PI) / 2.0))[:, None])
            j, i, h, l = grid[:-1, :-1], grid[:-1, 1:], grid[1:, :-1], grid[1:, 1:]
            cells = [j, i, h, h, i, l] if north else [j, h, i, i, h, l]
            triangles.append(np.stack(cells, axis=-1).reshape(-1, 3))

    lam, phi = np.concatenate(points.lam), np.concatenate(points.phi)
    c, s = np.cos(phi), np.sin(phi)
    cc, sc = np.cos(lam) * c, np.sin(lam) * c
    n = radius / np.sqrt(1.0 - e2 * s * s)
    x, y, z = n * cc, n * sc, ((1.0 - e2) * n) * s
    u, v = (lam / TWO_PI).astype(np.float32), (0.5 - phi / PI).astype(np.float32)
    # Equal points share one vertex: exact keys (-0.0 counted as +0.0), compared through one 64-bit
    # mix of their bits, which is far quicker to sort than the 40-byte keys themselves.
    keys = np.stack([x + 0.0, y + 0.0, z + 0.0, u.astype(np.float64), v.astype(np.float64)], axis=1)
    mixed = np.zeros(len(keys), dtype=np.uint64)
    with np.errstate(over="ignore"):
        for column in keys.view(np.uint64).T:
            mixed = (mixed ^ column) * np.uint64(0x100000001B3)
            mixed ^= mixed >> np.uint64(29)
    _, unique, inverse = np.unique(mixed, return_index=True, return_inverse=True)
    records = np.empty((unique.size, 11), dtype=np.float32)
    records[:, 0:6] = position_records(x[unique], y[unique], z[unique])
    records[:, 6], records[:, 7], records[:, 8] = cc[unique], sc[unique], s[unique]
    records[:, 9], records[:, 10] = u[unique], v[unique]
    indices = inverse[np.concatenate(triangles).ravel()].astype(np.uint32)
    return records, indices


def upload(records, indices, attributes):
    """Upload and wire a vertex array as a geometry constructor does, then delete it all.
    `attributes`: (location, components, byte offset) per attribute."""
    stride = records.shape[1] * 4
    buffers = GL.glGenBuffers(2)
    GL.glBindBuffer(GL.GL_ARRAY_BUFFER, buffers[0])
    GL.glBufferData(GL.GL_ARRAY_BUFFER, records.nbytes, records, GL.GL_STATIC_DRAW)
    GL.glBindBuffer(GL.GL_ARRAY_BUFFER, 0)
    GL.glBindBuffer(GL.GL_COPY_WRITE_BUFFER, buffers[1])
    GL.glBufferData(GL.GL_COPY_WRITE_BUFFER, indices.nbytes, indices, GL.GL_STATIC_DRAW)
    GL.glBindBuffer(GL.GL_COPY_WRITE_BUFFER, 0)
    vertex_array = GL.glGenVertexArrays(1)
    GL.glBindVertexArray(vertex_array)
    GL.glBindBuffer(GL.GL_ARRAY_BUFFER, buffers[0])
    for location, components, offset in attributes:
        GL.glEnableVertexAttribArray(location)
        GL.glVertexAttribPointer(location, components, GL.GL_FLOAT, GL.GL_FALSE, stride,
                                 GL.GLvoidp(offset))
    GL.glBindBuffer(GL.GL_ELEMENT_ARRAY_BUFFER, buffers[1])
    GL.glBindVertexArray(0)
    GL.glBindBuffer(GL.GL_ARRAY_BUFFER, 0)
    GL.glDeleteVertexArrays(1, [vertex_array])
    GL.glDeleteBuffers(2, buffers)


def graticule_mesh(ecc, radius):
    upload(*graticule_arrays(ecc, radius), ((0, 3, 0), (1, 3, 12)))


def crowned_orb_mesh(ecc, radius, depth):
    upload(*crowned_orb_arrays(ecc, radius, depth), ((0, 3, 0), (1, 3, 12), (2, 3, 24), (3, 2, 36)))
