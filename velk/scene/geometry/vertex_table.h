// Exact-match table from a crowned-orb vertex key (position x, y, z and texture u, v, as doubles) to
// the index of its record: the C++ form of the mesh's de-duplication dict, for when nothing but the
// mesh's own code can see that dict. Open addressing over one array of entry numbers, the entries in
// a second array: no allocation per key, and a lookup touches two cache lines.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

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

inline uint64_t vertex_key_hash(const VertexKey& key) {
    uint64_t hash = 1469598103934665603ull;
    for (double value : key.values) {
        value += 0.0;  // -0.0 becomes +0.0, so equal keys hash alike
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        hash = (hash ^ bits) * 1099511628211ull;
        hash ^= hash >> 32;
    }
    return hash * 0x9E3779B97F4A7C15ull;  // spread into the high bits, which pick the slot
}

class VertexTable {
public:
    VertexTable() { grow(64); }

    // The index stored under `key`, or -1.
    int find(const VertexKey& key) const {
        for (size_t slot = first_slot(key);; slot = (slot + 1) & mask_) {
            int32_t entry = slots_[slot];
            if (entry < 0) return -1;
            if (entries_[entry].key == key) return entries_[entry].index;
        }
    }

    // Store `index` under `key`, which `find` has just not found.
    void insert(const VertexKey& key, int index) {
        if (2 * (entries_.size() + 1) > slots_.size()) grow(2 * slots_.size());
        entries_.push_back(Entry{key, index});
        place(key, static_cast<int32_t>(entries_.size() - 1));
    }

    // Room for `count` keys without growing.
    void reserve(size_t count) {
        size_t size = slots_.size();
        while (size < 2 * count) size *= 2;
        if (size > slots_.size()) grow(size);
        entries_.reserve(count);
    }

private:
    struct Entry {
        VertexKey key;
        int index;
    };

    size_t first_slot(const VertexKey& key) const { return vertex_key_hash(key) >> shift_; }

    void place(const VertexKey& key, int32_t entry) {
        size_t slot = first_slot(key);
        while (slots_[slot] >= 0) slot = (slot + 1) & mask_;
        slots_[slot] = entry;
    }

    void grow(size_t size) {  // size: a power of two
        slots_.assign(size, -1);
        mask_ = size - 1;
        shift_ = 64;
        for (size_t s = size; s > 1; s >>= 1) --shift_;
        for (size_t entry = 0; entry < entries_.size(); ++entry)
            place(entries_[entry].key, static_cast<int32_t>(entry));
    }

    std::vector<int32_t> slots_;
    std::vector<Entry> entries_;
    size_t mask_ = 0;
    int shift_ = 64;
};

// The index stored under `key`, or -1.
inline int vertex_table_find(const VertexTable& table, const VertexKey& key) {
    return table.find(key);
}

inline void vertex_table_insert(VertexTable& table, const VertexKey& key, int index) {
    table.insert(key, index);
}

inline void vertex_table_reserve(VertexTable& table, size_t count) {
    table.reserve(count);
}

}  // namespace velk_geometry
