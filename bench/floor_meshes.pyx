"""The plain C++ floor generators (bench/floor/), callable from the benchmarks.

`*_mesh` builds and uploads the way a geometry constructor does, for timing; `*_output` returns the
records and indices as bytes, to check that the floor makes exactly what velk makes.
"""
from libc.stdint cimport uint32_t
from libcpp.vector cimport vector


cdef extern from "floor_meshes.h" namespace "floor_meshes" nogil:
    cdef struct PositionVertex:
        pass
    cdef struct OrbVertex:
        pass
    cdef cppclass Mesh24:
        vector[PositionVertex] records
        vector[uint32_t] indices
    cdef cppclass Mesh44:
        vector[OrbVertex] records
        vector[uint32_t] indices
    void graticule(double ecc, double radius, Mesh24& mesh)
    void crowned_orb(double ecc, double radius, int depth, Mesh44& mesh)
    void rounded_sweep_volume(double az_min, double az_max, double el_min, double el_max,
                              double near_range, double far_range, int az_precision, int el_precision,
                              Mesh24& mesh)
    void upload(const void* records, size_t record_bytes, const vector[uint32_t]& indices,
                const int* attributes, int attribute_count, int stride)


cdef int POSITION_ATTRIBUTES[6]
POSITION_ATTRIBUTES[:] = [0, 3, 0, 1, 3, 12]
cdef int ORB_ATTRIBUTES[12]
ORB_ATTRIBUTES[:] = [0, 3, 0, 1, 3, 12, 2, 3, 24, 3, 2, 36]


cdef void upload24(Mesh24& mesh):
    upload(mesh.records.data(), mesh.records.size() * 24, mesh.indices, POSITION_ATTRIBUTES, 2, 24)


cdef void upload44(Mesh44& mesh):
    upload(mesh.records.data(), mesh.records.size() * 44, mesh.indices, ORB_ATTRIBUTES, 4, 44)


cdef tuple output24(Mesh24& mesh):
    return (bytes((<char*>mesh.records.data())[:mesh.records.size() * 24]),
            bytes((<char*>mesh.indices.data())[:mesh.indices.size() * 4]))


cdef tuple output44(Mesh44& mesh):
    return (bytes((<char*>mesh.records.data())[:mesh.records.size() * 44]),
            bytes((<char*>mesh.indices.data())[:mesh.indices.size() * 4]))


def graticule_mesh(double ecc, double radius):
    cdef Mesh24 mesh
    graticule(ecc, radius, mesh)
    upload24(mesh)


def graticule_output(double ecc, double radius):
    cdef Mesh24 mesh
    graticule(ecc, radius, mesh)
    return output24(mesh)


def crowned_orb_mesh(double ecc, double radius, int depth):
    cdef Mesh44 mesh
    crowned_orb(ecc, radius, depth, mesh)
    upload44(mesh)


def crowned_orb_output(double ecc, double radius, int depth):
    cdef Mesh44 mesh
    crowned_orb(ecc, radius, depth, mesh)
    return output44(mesh)


def rounded_sweep_volume_mesh(double az_min, double az_max, double el_min, double el_max, double near_range,
                              double far_range, int az_precision, int el_precision):
    cdef Mesh24 mesh
    rounded_sweep_volume(az_min, az_max, el_min, el_max, near_range, far_range, az_precision, el_precision,
                         mesh)
    upload24(mesh)


def rounded_sweep_volume_output(double az_min, double az_max, double el_min, double el_max,
                                double near_range, double far_range, int az_precision, int el_precision):
    cdef Mesh24 mesh
    rounded_sweep_volume(az_min, az_max, el_min, el_max, near_range, far_range, az_precision, el_precision,
                         mesh)
    return output24(mesh)
