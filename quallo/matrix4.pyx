# cython: allow_none_for_extension_args=False
"""Double-precision 4x4 matrix for column vectors, stored column-major: element (row r, column c) is
m[c * 4 + r], and a.multiply(b) is a x b, so b's transform applies first.

The builders follow the OpenGL conventions: right-handed, angles in radians, the camera looking down -z,
clip depth from -1 (near) to 1 (far)."""
from libc.math cimport sqrt, tan

from quallo.arguments cimport refuse_none, matrix_index
from quallo.matrix4f cimport Matrix4f
from quallo.quaternion cimport Quaternion
from quallo.vector3 cimport Vector3


cdef inline Matrix4 new_matrix4():
    # All zeros: the caller writes every element it needs.
    return Matrix4.__new__(Matrix4)


cdef inline void set_identity(double* m) nogil:
    cdef int i
    for i in range(16):
        m[i] = 1.0 if i % 5 == 0 else 0.0


cdef inline Matrix4 new_identity():
    cdef Matrix4 result = Matrix4.__new__(Matrix4)
    set_identity(result.m)
    return result


cdef class Matrix4:
    """Matrix4(): the identity."""

    def __init__(self):
        set_identity(self.m)

    # Builders

    @staticmethod
    def from_list(values):
        """Matrix4.from_list(values): a matrix of 16 numbers given column after column (as to_list)."""
        values = list(values)
        if len(values) != 16:
            raise ValueError("a 4x4 matrix needs 16 values, got %d" % len(values))
        cdef Matrix4 result = new_matrix4()
        cdef int i
        for i in range(16):
            result.m[i] = values[i]
        return result

    @staticmethod
    def from_rows(rows):
        """Matrix4.from_rows(rows): a matrix from four rows of four numbers, as it is written on paper."""
        rows = [list(values) for values in rows]
        if len(rows) != 4 or any(len(values) != 4 for values in rows):
            raise ValueError("a 4x4 matrix needs four rows of four values")
        cdef Matrix4 result = new_matrix4()
        cdef int row, column
        for row in range(4):
            for column in range(4):
                result.m[column * 4 + row] = rows[row][column]
        return result

    @staticmethod
    def translation(Vector3 offset):
        """Matrix4.translation(Vector3 offset): moves points by offset."""
        refuse_none(offset, "offset", Vector3)
        cdef Matrix4 result = new_identity()
        result.m[12] = offset.x
        result.m[13] = offset.y
        result.m[14] = offset.z
        return result

    @staticmethod
    def scaling(Vector3 factors):
        """Matrix4.scaling(Vector3 factors): scales along each axis."""
        refuse_none(factors, "factors", Vector3)
        cdef Matrix4 result = new_identity()
        result.m[0] = factors.x
        result.m[5] = factors.y
        result.m[10] = factors.z
        return result

    @staticmethod
    def rotation(Quaternion rotation):
        """Matrix4.rotation(Quaternion rotation): the rotation the quaternion describes."""
        refuse_none(rotation, "rotation", Quaternion)
        return rotation.to_matrix()

    @staticmethod
    def perspective(double fovy, double aspect, double near, double far):
        """Matrix4.perspective(double fovy, double aspect, double near, double far): a perspective
        projection with vertical field of view fovy (radians) and aspect = width / height."""
        if not 0.0 < fovy < 3.141592653589793:
            raise ValueError("perspective needs 0 < fovy < pi, got %r" % fovy)
        if not aspect > 0.0:
            raise ValueError("perspective needs aspect > 0, got %r" % aspect)
        if not 0.0 < near < far:
            raise ValueError("perspective needs 0 < near < far, got near=%r far=%r" % (near, far))
        cdef double f = 1.0 / tan(fovy / 2.0)
        cdef Matrix4 result = new_matrix4()
        result.m[0] = f / aspect
        result.m[5] = f
        result.m[10] = (far + near) / (near - far)
        result.m[11] = -1.0
        result.m[14] = 2.0 * far * near / (near - far)
        return result

    @staticmethod
    def orthographic(double left, double right, double bottom, double top, double near, double far):
        """Matrix4.orthographic(double left, double right, double bottom, double top, double near,
        double far): a parallel projection of the box onto clip space."""
        if left == right or bottom == top or near == far:
            raise ValueError("orthographic needs a box of non-zero size")
        cdef Matrix4 result = new_identity()
        result.m[0] = 2.0 / (right - left)
        result.m[5] = 2.0 / (top - bottom)
        result.m[10] = -2.0 / (far - near)
        result.m[12] = -(right + left) / (right - left)
        result.m[13] = -(top + bottom) / (top - bottom)
        result.m[14] = -(far + near) / (far - near)
        return result

    @staticmethod
    def look_at(Vector3 eye, Vector3 target, Vector3 up):
        """Matrix4.look_at(Vector3 eye, Vector3 target, Vector3 up): the view matrix of a camera at eye
        looking at target, with up giving the roll."""
        refuse_none(eye, "eye", Vector3)
        refuse_none(target, "target", Vector3)
        refuse_none(up, "up", Vector3)
        cdef double fx = target.x - eye.x, fy = target.y - eye.y, fz = target.z - eye.z
        cdef double length = sqrt(fx * fx + fy * fy + fz * fz)
        if length == 0.0:
            raise ValueError("look_at needs a target distinct from the eye")
        fx /= length
        fy /= length
        fz /= length
        # side = forward x up
        cdef double sx = fy * up.z - fz * up.y, sy = fz * up.x - fx * up.z, sz = fx * up.y - fy * up.x
        length = sqrt(sx * sx + sy * sy + sz * sz)
        if length == 0.0:
            raise ValueError("look_at needs an up vector that is not parallel to the view direction")
        sx /= length
        sy /= length
        sz /= length
        # true up = side x forward
        cdef double ux = sy * fz - sz * fy, uy = sz * fx - sx * fz, uz = sx * fy - sy * fx
        cdef Matrix4 result = new_identity()
        result.m[0] = sx
        result.m[4] = sy
        result.m[8] = sz
        result.m[1] = ux
        result.m[5] = uy
        result.m[9] = uz
        result.m[2] = -fx
        result.m[6] = -fy
        result.m[10] = -fz
        result.m[12] = -(sx * eye.x + sy * eye.y + sz * eye.z)
        result.m[13] = -(ux * eye.x + uy * eye.y + uz * eye.z)
        result.m[14] = fx * eye.x + fy * eye.y + fz * eye.z
        return result

    # Elements

    def get(self, int row, int column):
        return self.m[matrix_index(row, column)]

    def set(self, int row, int column, double value):
        self.m[matrix_index(row, column)] = value

    def to_list(self):
        """The 16 values column after column."""
        return [self.m[i] for i in range(16)]

    # Operations

    cpdef Matrix4 multiply(self, Matrix4 other):
        """self x other."""
        refuse_none(other, "other", Matrix4)
        cdef Matrix4 result = new_matrix4()
        cdef double* a = self.m
        cdef double* b = other.m
        cdef int row, column
        for column in range(4):
            for row in range(4):
                result.m[column * 4 + row] = (
                    a[row] * b[column * 4] + a[4 + row] * b[column * 4 + 1]
                    + a[8 + row] * b[column * 4 + 2] + a[12 + row] * b[column * 4 + 3])
        return result

    cpdef Matrix4 inverse(self):
        """The inverse, by cofactors; a singular matrix raises ValueError."""
        # aRC: row R, column C. s* are the 2x2 minors of rows 0-1, c* those of rows 2-3 (Laplace
        # expansion along the first two rows).
        cdef double* a = self.m
        cdef double a00 = a[0], a01 = a[4], a02 = a[8], a03 = a[12]
        cdef double a10 = a[1], a11 = a[5], a12 = a[9], a13 = a[13]
        cdef double a20 = a[2], a21 = a[6], a22 = a[10], a23 = a[14]
        cdef double a30 = a[3], a31 = a[7], a32 = a[11], a33 = a[15]
        cdef double s0 = a00 * a11 - a10 * a01
        cdef double s1 = a00 * a12 - a10 * a02
        cdef double s2 = a00 * a13 - a10 * a03
        cdef double s3 = a01 * a12 - a11 * a02
        cdef double s4 = a01 * a13 - a11 * a03
        cdef double s5 = a02 * a13 - a12 * a03
        cdef double c5 = a22 * a33 - a32 * a23
        cdef double c4 = a21 * a33 - a31 * a23
        cdef double c3 = a21 * a32 - a31 * a22
        cdef double c2 = a20 * a33 - a30 * a23
        cdef double c1 = a20 * a32 - a30 * a22
        cdef double c0 = a20 * a31 - a30 * a21
        cdef double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0
        if det == 0.0:
            raise ValueError("matrix is singular and has no inverse")
        cdef double d = 1.0 / det
        cdef Matrix4 result = new_matrix4()
        cdef double* r = result.m
        r[0] = (a11 * c5 - a12 * c4 + a13 * c3) * d
        r[4] = (-a01 * c5 + a02 * c4 - a03 * c3) * d
        r[8] = (a31 * s5 - a32 * s4 + a33 * s3) * d
        r[12] = (-a21 * s5 + a22 * s4 - a23 * s3) * d
        r[1] = (-a10 * c5 + a12 * c2 - a13 * c1) * d
        r[5] = (a00 * c5 - a02 * c2 + a03 * c1) * d
        r[9] = (-a30 * s5 + a32 * s2 - a33 * s1) * d
        r[13] = (a20 * s5 - a22 * s2 + a23 * s1) * d
        r[2] = (a10 * c4 - a11 * c2 + a13 * c0) * d
        r[6] = (-a00 * c4 + a01 * c2 - a03 * c0) * d
        r[10] = (a30 * s4 - a31 * s2 + a33 * s0) * d
        r[14] = (-a20 * s4 + a21 * s2 - a23 * s0) * d
        r[3] = (-a10 * c3 + a11 * c1 - a12 * c0) * d
        r[7] = (a00 * c3 - a01 * c1 + a02 * c0) * d
        r[11] = (-a30 * s3 + a31 * s1 - a32 * s0) * d
        r[15] = (a20 * s3 - a21 * s1 + a22 * s0) * d
        return result

    cpdef Matrix4 transpose(self):
        cdef Matrix4 result = new_matrix4()
        cdef int row, column
        for column in range(4):
            for row in range(4):
                result.m[column * 4 + row] = self.m[row * 4 + column]
        return result

    cpdef Vector3 transform_point(self, Vector3 point):
        """The point (x, y, z, 1) through the matrix, divided by the resulting w (1 for affine
        matrices); a point that lands at infinity (w = 0) raises ZeroDivisionError."""
        refuse_none(point, "point", Vector3)
        cdef double* m = self.m
        cdef double w = m[3] * point.x + m[7] * point.y + m[11] * point.z + m[15]
        if w == 0.0:
            raise ZeroDivisionError("point is mapped to infinity (w = 0)")
        return Vector3((m[0] * point.x + m[4] * point.y + m[8] * point.z + m[12]) / w,
                       (m[1] * point.x + m[5] * point.y + m[9] * point.z + m[13]) / w,
                       (m[2] * point.x + m[6] * point.y + m[10] * point.z + m[14]) / w)

    cpdef Vector3 transform_direction(self, Vector3 direction):
        """The direction (x, y, z, 0) through the matrix: rotation and scale, no translation."""
        refuse_none(direction, "direction", Vector3)
        cdef double* m = self.m
        return Vector3(m[0] * direction.x + m[4] * direction.y + m[8] * direction.z,
                       m[1] * direction.x + m[5] * direction.y + m[9] * direction.z,
                       m[2] * direction.x + m[6] * direction.y + m[10] * direction.z)

    cpdef Matrix4f to_float(self):
        """Each element rounded to the nearest 32-bit float."""
        cdef Matrix4f result = Matrix4f.__new__(Matrix4f)
        cdef float* r = result.data_ptr()
        cdef int i
        for i in range(16):
            r[i] = <float>self.m[i]
        return result

    def __repr__(self):
        return "Matrix4.from_list(%r)" % (self.to_list(),)
