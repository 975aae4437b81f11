# cython: allow_none_for_extension_args=False
"""A subdivided icosahedron on the unit sphere, on the geometry frame the other meshes use."""
cimport cython
from libc.math cimport sqrt

from quallo.ds_math cimport to_double_single3
from quallo.vector3 cimport new_vector3
from velk.scene.geometry.mesh_frame cimport position_mappings, upload_and_describe_positions, upload_records

# Each subdivision multiplies the faces by four: 20 * 4 ** 6 faces are half a million indices.
cdef int MAX_SUBDIVISIONS = 6

# The twelve corners (0, +-1, +-phi) and their cyclic permutations, and the twenty faces, each
# clockwise seen from outside.
cdef double PHI = 1.618033988749895
cdef double[12][3] CORNERS = [
    [-1, PHI, 0], [1, PHI, 0], [-1, -PHI, 0], [1, -PHI, 0],
    [0, -1, PHI], [0, 1, PHI], [0, -1, -PHI], [0, 1, -PHI],
    [PHI, 0, -1], [PHI, 0, 1], [-PHI, 0, -1], [-PHI, 0, 1]]
cdef int[20][3] FACES = [
    [0, 5, 11], [0, 1, 5], [0, 7, 1], [0, 10, 7], [0, 11, 10],
    [1, 9, 5], [5, 4, 11], [11, 2, 10], [10, 6, 7], [7, 8, 1],
    [3, 4, 9], [3, 2, 4], [3, 6, 2], [3, 8, 6], [3, 9, 8],
    [4, 5, 9], [2, 11, 4], [6, 10, 2], [8, 7, 6], [9, 1, 8]]


@cython.auto_pickle(False)
@cython.no_gc
cdef class IcosahedronMeshStore(MeshStore):
    """Position-only vertex store of the icosahedron."""

    def __cinit__(self, *args, **kwargs):
        self._vertices = RecordArray(sizeof(IcosahedronVertex))

    cpdef void buffer_data(self) except *:
        upload_records(self, self._vertices)

    cpdef add(self, Vector3 position):
        cdef IcosahedronVertex record
        record._position = to_double_single3(position)
        self._vertices.push(&record)

    cpdef int get_stride_size(self) except? -1:
        return sizeof(IcosahedronVertex)

    @property
    def vertices(self):
        """A new list of the records as mappings, in record order."""
        return position_mappings(self._vertices)

    @property
    def raw(self):
        """The records themselves as a flat float view (hi.x, hi.y, hi.z, lo.x, lo.y, lo.z per record)."""
        return self._vertices.float_view()


cdef inline tuple edge_key(int a, int b):
    return (a, b) if a < b else (b, a)


cdef list parent_edges(list faces):
    """For each face, the edge it leaves out of its line pattern, no edge left out by both its faces.

    A depth-first tree over the faces (neighbours share an edge): each face leaves out the edge to its
    parent face, which no other face does; the root, whose every neighbour is its descendant on a
    closed surface, leaves out an edge that closes a cycle back to it, which no child leaves out.
    """
    cdef dict sharing = {}
    cdef int face, corner, neighbour
    for face in range(len(faces)):
        for corner in range(3):
            sharing.setdefault(edge_key(faces[face][corner], faces[face][(corner + 1) % 3]), []).append(face)
    cdef list left_out = [None] * len(faces)
    cdef list visited = [False] * len(faces)
    cdef list stack = [(0, 0)]
    visited[0] = True
    while stack:
        face, corner = stack.pop()
        if corner == 3:
            continue
        stack.append((face, corner + 1))
        key = edge_key(faces[face][corner], faces[face][(corner + 1) % 3])
        for neighbour in sharing[key]:
            if neighbour != face and not visited[neighbour]:
                visited[neighbour] = True
                left_out[neighbour] = key
                stack.append((neighbour, 0))
    tree_edges = set(left_out)
    for corner in range(3):
        key = edge_key(faces[0][corner], faces[0][(corner + 1) % 3])
        if key not in tree_edges:
            left_out[0] = key
            break
    return left_out


@cython.auto_pickle(False)
cdef class IcosahedronGeometry:
    """IcosahedronGeometry(subdivisions): an icosahedron on the unit sphere around the origin, each
    face split into four `subdivisions` times (0 to 6).

    Every face is listed as (A, B, C), clockwise seen from outside, then as the empty triangle
    (B, C, C): a filled draw fills each face once, and a GL_LINES draw of the same indices draws its
    edges A-B and C-B. Each face's corners are turned so that the edge C-A it leaves out is drawn
    by its neighbour across it: the line draw shows every edge of the mesh.
    """

    def __cinit__(self, int subdivisions):
        if not 0 <= subdivisions <= MAX_SUBDIVISIONS:
            raise ValueError("subdivisions must lie between 0 and %d, not %d" % (MAX_SUBDIVISIONS, subdivisions))
        self.subdivisions = subdivisions
        self.indexbuffer = IntIndexBuffer()
        self.mesh_store = IcosahedronMeshStore()
        cdef double scale = 1.0 / sqrt(1.0 + PHI * PHI)
        cdef int corner, face
        cdef dict midpoints = {}
        cdef list faces = []
        cdef int a, b, c
        self.mesh_store._vertices.reserve(10 * 4 ** subdivisions + 2)
        for corner in range(12):
            self.mesh_store.add(new_vector3(CORNERS[corner][0] * scale, CORNERS[corner][1] * scale,
                                            CORNERS[corner][2] * scale))
        for face in range(20):
            self.add_face(FACES[face][0], FACES[face][1], FACES[face][2], subdivisions, midpoints, faces)
        for (a, b, c), left_out in zip(faces, parent_edges(faces)):
            # Turned so that the edge left out runs from C back to A; the winding stays.
            if edge_key(a, b) == left_out:
                a, b, c = b, c, a
            elif edge_key(b, c) == left_out:
                a, b, c = c, a, b
            for index in (a, b, c, b, c, c):
                self.indexbuffer.add(index)
        self.vertex_description = upload_and_describe_positions(self.mesh_store, self.indexbuffer)
        self.vertex_array = VertexArray(self.vertex_description, self.indexbuffer)

    # The index of the vertex halfway between vertices a and b, pushed onto the sphere; made once.
    cdef int midpoint(self, int a, int b, dict midpoints) except -1:
        key = (a, b) if a < b else (b, a)
        index = midpoints.get(key)
        if index is not None:
            return index
        cdef IcosahedronVertex* records = <IcosahedronVertex*>self.mesh_store._vertices.data()
        cdef double x = (<double>records[a]._position.hi.x + records[a]._position.lo.x
                         + records[b]._position.hi.x + records[b]._position.lo.x)
        cdef double y = (<double>records[a]._position.hi.y + records[a]._position.lo.y
                         + records[b]._position.hi.y + records[b]._position.lo.y)
        cdef double z = (<double>records[a]._position.hi.z + records[a]._position.lo.z
                         + records[b]._position.hi.z + records[b]._position.lo.z)
        cdef double length = sqrt(x * x + y * y + z * z)
        cdef int created = self.mesh_store._vertices.count
        self.mesh_store.add(new_vector3(x / length, y / length, z / length))
        midpoints[key] = created
        return created

    cdef int add_face(self, int a, int b, int c, int depth, dict midpoints, list faces) except -1:
        cdef int ab, bc, ca
        if depth == 0:
            faces.append((a, b, c))
            return 0
        ab = self.midpoint(a, b, midpoints)
        bc = self.midpoint(b, c, midpoints)
        ca = self.midpoint(c, a, midpoints)
        # The corners keep the winding of the face they split.
        self.add_face(a, ab, ca, depth - 1, midpoints, faces)
        self.add_face(ab, b, bc, depth - 1, midpoints, faces)
        self.add_face(ca, bc, c, depth - 1, midpoints, faces)
        return self.add_face(ab, bc, ca, depth - 1, midpoints, faces)
