// Plain C++ generators of the same records and indices as velk's geometry objects: the floor their
// construction times are measured against. No Python objects, no virtual calls, no per-vertex
// allocation; the same formulas in the same order, so the output is bit-identical.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace floor_meshes {

struct PositionVertex {
    float hi[3];
    float lo[3];
};

struct OrbVertex {
    float hi[3];
    float lo[3];
    float normal[3];
    float texture_coord[2];
};

struct Mesh24 {
    std::vector<PositionVertex> records;
    std::vector<uint32_t> indices;
};

struct Mesh44 {
    std::vector<OrbVertex> records;
    std::vector<uint32_t> indices;
};

void graticule(double ecc, double radius, Mesh24& mesh);
void crowned_orb(double ecc, double radius, int depth, Mesh44& mesh);
void rounded_sweep_volume(double az_min, double az_max, double el_min, double el_max, double near_range,
                          double far_range, int az_precision, int el_precision, Mesh24& mesh);

// Upload records and indices and wire a vertex array, as a geometry constructor does; then delete it all.
void upload(const void* records, size_t record_bytes, const std::vector<uint32_t>& indices,
            const int* attributes, int attribute_count, int stride);

}  // namespace floor_meshes
