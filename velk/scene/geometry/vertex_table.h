// Exact-match table from a crowned-orb vertex key (position x, y, z and texture u, v, as doubles) to
// the index of its record: the C++ form of the mesh's de-duplication dict, for when nothing but the
// mesh's own code can see that dict.
#pragma once
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace velk_geometry {

struct VertexKey {
    double values[5];

    // Plain == on doubles, like the dict's float keys: -0.0 equals +0.0, a NaN equals nothing.
    bool operator==(const VertexKey& other) const {
        for (int i = 0; i < 5; ++i)
            if (values[i] != other.values[i]) return false;
        return true;
    }
};

struct VertexKeyHash {
    size_t operator()(const VertexKey& key) const noexcept {
        uint64_t hash = 1469598103934665603ull;
        for (double value : key.values) {
            value += 0.0;  // -0.0 becomes +0.0, so equal keys hash alike
            uint64_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            hash = (hash ^ bits) * 1099511628211ull;
            hash ^= hash >> 32;
        }
        return static_cast<size_t>(hash);
    }
};

typedef std::unordered_map<VertexKey, int, VertexKeyHash> VertexTable;

// The index stored under `key`, or -1.
inline int vertex_table_find(const VertexTable& table, const VertexKey& key) {
    VertexTable::const_iterator found = table.find(key);
    return found == table.end() ? -1 : found->second;
}

inline void vertex_table_reserve(VertexTable& table, size_t count) {
    table.reserve(count);
}

inline void vertex_table_insert(VertexTable& table, const VertexKey& key, int index) {
    table.emplace(key, index);
}

}  // namespace velk_geometry
