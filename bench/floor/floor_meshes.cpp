/*
 * Builds ellipsoid and sweep-volume meshes whose double positions are split into float high and
 * low parts, and uploads such a mesh to GL. graticule lays a one-degree latitude-longitude grid
 * over the ellipsoid. crowned_orb builds eight quarter caps of triangles around the poles that
 * meet rows of quads, sharing each vertex whose position and texture coordinates match exactly.
 * rounded_sweep_volume builds the faces of a region bounded by azimuth, elevation and range from
 * unshared quads.
 */
#include "floor_meshes.h"

#include <GL/glew.h>

#include <cmath>
#include <cstring>
#include <unordered_map>

namespace floor_meshes {
namespace {

const double HALF_PI = 1.5707963267948966;
const double PI = 3.141592653589793;
const double TWO_PI = 6.283185307179586;

void split_double(double value, float& hi, float& lo) {
    hi = static_cast<float>(value);
    lo = static_cast<float>(value - static_cast<double>(hi));
}

PositionVertex position_vertex(double x, double y, double z) {
    PositionVertex vertex;
    split_double(x, vertex.hi[0], vertex.lo[0]);
    split_double(y, vertex.hi[1], vertex.lo[1]);
    split_double(z, vertex.hi[2], vertex.lo[2]);
    return vertex;
}

// --- crowned orb ---------------------------------------------------------------------------------

struct Key {
    double values[5];
    // Exact comparison of all five doubles; since -0.0 equals +0.0 here, the hash adds 0.0 so both
    // get the same bits.
    bool operator==(const Key& other) const {
        for (int i = 0; i < 5; ++i)
            if (values[i] != other.values[i]) return false;
        return true;
    }
};

struct KeyHash {
    size_t operator()(const Key& key) const {
        // FNV-1a offset basis and prime, applied to whole 64-bit words, with an extra shift mixing
        // high bits down.
        size_t hash = 1469598103934665603ull;
        for (double value : key.values) {
            value += 0.0;  // -0.0 and +0.0 are one key
            uint64_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            hash = (hash ^ bits) * 1099511628211ull;
            hash ^= hash >> 29;
        }
        return hash;
    }
};

struct Point {
    double x, y, z;
};

class OrbBuilder {
public:
    OrbBuilder(double ecc, double radius, int depth, Mesh44& mesh)
        : radius_(radius), ecc_squared_(ecc * ecc), depth_(depth), mesh_(mesh) {
        // With depth 2: cap_rows 5, last_cap_step 1 - 16/25 = 0.36, first_grid_row int(2.78) = 2,
        // grid_rows 4 and cap_fraction 0.5. Depth 0 gives one cap row and no grid rows.
        cap_rows_ = 2.0 * depth + 1.0;
        double last_cap_step = 1.0 - ((cap_rows_ - 1.0) * (cap_rows_ - 1.0)) / (cap_rows_ * cap_rows_);
        first_grid_row_ = static_cast<int>(1.0 / last_cap_step);
        grid_rows_ = static_cast<int>(std::pow(2.0, depth));
        cap_fraction_ = first_grid_row_ / static_cast<double>(grid_rows_);
    }

    void build() {
        const double ranges[5] = {0.0, HALF_PI, PI, 4.71238898038469, TWO_PI};
        for (double pole : {1.0, -1.0})
            for (int q = 0; q < 4; ++q) quadrant(ranges[q], ranges[q + 1], pole);
    }

private:
    void quadrant(double lon0, double lon1, double pole) {
        // Points hold longitude in x, a row number in y and the pole's sign in z; p at longitude 0
        // makes one pole vertex shared by the four quadrants of that pole.
        Point p{0.0, 0.0, pole}, a{lon0, 1.0, pole}, b{lon1, 1.0, pole};
        if (pole > 0) {
            // The south pole takes the reverse winding here and in quad, keeping the winding
            // consistent across the mirrored hemisphere.
            triangle(p, b, a);
            if (depth_ > 0) split(a, b, depth_ - 1);
        } else {
            triangle(p, a, b);
            if (depth_ > 0) split(b, a, depth_ - 1);
        }
        for (int row = first_grid_row_; row < grid_rows_; ++row)
            for (int column = 0; column < grid_rows_; ++column) quad(lon0, row, column, pole);
    }

    void split(const Point& v1, const Point& v2, int depth) {
        // Each level adds two rows beyond the edge v1-v2 and halves its longitude interval, so
        // depth levels from row 1 end at row 1 + 2 * depth = cap_rows with 2^depth intervals, the
        // columns of the grid rows.
        Point o1{v1.x, v1.y + 1.0, v1.z}, o2{v2.x, v2.y + 1.0, v2.z};
        Point vm{(o1.x + o2.x) * 0.5, (o1.y + o2.y) * 0.5, (o1.z + o2.z) * 0.5};
        triangle(v1, v2, vm);
        triangle(v1, vm, o1);
        triangle(o2, vm, v2);
        Point e1{o1.x, o1.y + 1.0, o1.z}, em{vm.x, vm.y + 1.0, vm.z}, e2{o2.x, o2.y + 1.0, o2.z};
        triangle(o1, vm, e1);
        triangle(e1, vm, em);
        triangle(vm, o2, em);
        triangle(em, o2, e2);
        if (depth > 0) {
            split(e1, em, depth - 1);
            split(em, e2, depth - 1);
        }
    }

    void triangle(const Point& a, const Point& b, const Point& c) {
        mesh_.indices.push_back(cap_vertex(a));
        mesh_.indices.push_back(cap_vertex(b));
        mesh_.indices.push_back(cap_vertex(c));
    }

    void quad(double lon0, int row, int column, double pole) {
        double step = 1.0 / grid_rows_;
        double la = ((column * step) * PI) * 0.5 + lon0;
        double lb = (((column + 1) * step) * PI) * 0.5 + lon0;
        double ya = row * step, yb = (row + 1) * step;
        Point j{la, ya, pole}, i{lb, ya, pole}, h{la, yb, pole}, l{lb, yb, pole};
        const Point* order[6] = {&j, &i, &h, &h, &i, &l};
        if (pole <= 0) {
            order[1] = order[4] = &h;
            order[2] = order[3] = &i;
        }
        for (const Point* point : order) mesh_.indices.push_back(grid_vertex(*point));
    }

    uint32_t cap_vertex(const Point& point) {
        // Latitude falls with the square of the row: row 0 is the pole and row cap_rows lies at
        // latitude ±pi/2 * (1 - cap_fraction), exactly where grid_vertex puts row first_grid_row.
        double phi = point.z * (HALF_PI - (point.y * point.y / (cap_rows_ * cap_rows_)) * (cap_fraction_ * HALF_PI));
        return vertex(phi, point.x);
    }

    uint32_t grid_vertex(const Point& point) {
        // Grid latitude is linear in y = row / grid_rows, from the pole at 0 to the equator at 1.
        return vertex(point.z * (HALF_PI - (point.y * PI) / 2.0), point.x);
    }

    uint32_t vertex(double phi, double lam) {
        double c = std::cos(phi), s = std::sin(phi);
        double cc = std::cos(lam) * c, sc = std::sin(lam) * c;
        // Geodetic latitude and longitude to Earth-centred coordinates through the prime vertical
        // radius n; the normal is the unit ellipsoid normal.
        double n = radius_ / std::sqrt(1.0 - ecc_squared_ * s * s);
        double x = n * cc, y = n * sc, z = ((1.0 - ecc_squared_) * n) * s;
        float u = static_cast<float>(lam / TWO_PI), v = static_cast<float>(0.5 - phi / PI);
        // u runs from 0 to 1 with longitude and v from 0 at the north pole to 1 at the south; with
        // them in the key, points at longitudes 0 and 2 pi stay separate vertices.
        Key key{{x, y, z, u, v}};
        auto found = shared_.find(key);
        if (found != shared_.end()) return found->second;
        OrbVertex record;
        PositionVertex position = position_vertex(x, y, z);
        std::memcpy(record.hi, position.hi, sizeof record.hi);
        std::memcpy(record.lo, position.lo, sizeof record.lo);
        record.normal[0] = static_cast<float>(cc);
        record.normal[1] = static_cast<float>(sc);
        record.normal[2] = static_cast<float>(s);
        record.texture_coord[0] = u;
        record.texture_coord[1] = v;
        mesh_.records.push_back(record);
        uint32_t index = static_cast<uint32_t>(mesh_.records.size() - 1);
        shared_.emplace(key, index);
        return index;
    }

    double radius_, ecc_squared_, cap_rows_, cap_fraction_;
    int depth_, first_grid_row_, grid_rows_;
    Mesh44& mesh_;
    std::unordered_map<Key, uint32_t, KeyHash> shared_;
};

// --- sweep volume ------------------------------------------------------------------------------------

PositionVertex rounded_point(double azimuth, double elevation, double range) {
    // y is up; azimuth 0 points along -x and increases towards +z.
    return position_vertex(-(std::cos(elevation) * std::cos(azimuth)) * range, std::sin(elevation) * range,
                           (std::sin(azimuth) * std::cos(elevation)) * range);
}

void add_quad(Mesh24& mesh, const PositionVertex& v0, const PositionVertex& v1, const PositionVertex& v2,
              const PositionVertex& v3) {
    uint32_t n = static_cast<uint32_t>(mesh.records.size());
    mesh.records.push_back(v0);
    mesh.records.push_back(v1);
    mesh.records.push_back(v2);
    mesh.records.push_back(v3);
    // Two triangles, (0, 1, 2) and (1, 3, 2), over four new records no other quad shares.
    for (uint32_t offset : {0u, 1u, 2u, 1u, 3u, 2u}) mesh.indices.push_back(n + offset);
}

}  // namespace

void graticule(double ecc, double radius, Mesh24& mesh) {
    double e2 = ecc * ecc;
    mesh.records.reserve(mesh.records.size() + 181 * 361);
    for (int lat = 0; lat <= 180; ++lat) {
        // Latitude -90 to 90 and longitude -180 to 180 degrees in one-degree steps: 181 rows of
        // 361 records, with both longitude ends present.
        double phi = lat * 0.017453292519943295 - 1.5707963267948966;
        for (int lon = 0; lon <= 360; ++lon) {
            double lam = lon * 0.017453292519943295 - 3.141592653589793;
            double n = radius / std::sqrt(1.0 - (e2 * std::sin(phi)) * std::sin(phi));
            mesh.records.push_back(position_vertex(n * (std::cos(lam) * std::cos(phi)),
                                                   n * (std::cos(phi) * std::sin(lam)),
                                                   ((1.0 - e2) * n) * std::sin(phi)));
        }
    }
    for (uint32_t row = 0; row < 180; ++row) {
        for (uint32_t col = 0; col < 360; ++col) {
            // Indices start at the mesh's first record, not at the records this call appends; rows
            // are 361 records apart, so each cell uses i, i + 1, i + 361 and i + 362.
            uint32_t i = col + row * 361;
            for (uint32_t index : {i, i + 361, i + 1, i + 1, i + 361, i + 362}) mesh.indices.push_back(index);
        }
    }
}

void crowned_orb(double ecc, double radius, int depth, Mesh44& mesh) {
    OrbBuilder(ecc, radius, depth, mesh).build();
}

void rounded_sweep_volume(double az_min, double az_max, double el_min, double el_max, double near_range,
                          double far_range, int az_precision, int el_precision, Mesh24& mesh) {
    double az_step = (az_max - az_min) / az_precision;
    double el_step = (el_max - el_min) / el_precision;
    for (int i = 0; i < az_precision; ++i) {
        double a0 = az_step * i + az_min, a1 = az_step * (i + 1) + az_min;
        add_quad(mesh, rounded_point(a0, el_min, near_range), rounded_point(a0, el_min, far_range),
                 rounded_point(a1, el_min, near_range), rounded_point(a1, el_min, far_range));
        // No top face when el_max is within 1e-7 of straight up, where all its points fall on the
        // y axis.
        if (HALF_PI - el_max > 1e-7)
            add_quad(mesh, rounded_point(a0, el_max, near_range), rounded_point(a0, el_max, far_range),
                     rounded_point(a1, el_max, near_range), rounded_point(a1, el_max, far_range));
    }
    // Side walls at both azimuth ends only when the sweep falls short of a full turn by at least
    // 1e-7.
    if (TWO_PI - (az_max - az_min) >= 1e-7) {
        for (int j = 0; j < el_precision; ++j) {
            double e0 = el_step * j + el_min, e1 = el_step * (j + 1) + el_min;
            for (double azimuth : {az_min, az_max})
                add_quad(mesh, rounded_point(azimuth, e0, near_range), rounded_point(azimuth, e0, far_range),
                         rounded_point(azimuth, e1, near_range), rounded_point(azimuth, e1, far_range));
        }
    }
    for (int i = 0; i < az_precision; ++i) {
        double a0 = az_step * i + az_min, a1 = az_step * (i + 1) + az_min;
        for (int j = 0; j < el_precision; ++j) {
            double e0 = el_step * j + el_min, e1 = el_step * (j + 1) + el_min;
            // The inner face is skipped below a near range of 1e-7, where it shrinks to a point;
            // the outer face is always built.
            if (near_range >= 1e-7)
                add_quad(mesh, rounded_point(a0, e0, near_range), rounded_point(a0, e1, near_range),
                         rounded_point(a1, e0, near_range), rounded_point(a1, e1, near_range));
            add_quad(mesh, rounded_point(a0, e0, far_range), rounded_point(a0, e1, far_range),
                     rounded_point(a1, e0, far_range), rounded_point(a1, e1, far_range));
        }
    }
}

void upload(const void* records, size_t record_bytes, const std::vector<uint32_t>& indices,
            const int* attributes, int attribute_count, int stride) {
    GLuint buffers[2], vertex_array;
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, record_bytes, records, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Filling the index buffer through GL_COPY_WRITE_BUFFER leaves every vertex array's element
    // binding alone; it is attached to the new vertex array below.
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffers[1]);
    glBufferData(GL_COPY_WRITE_BUFFER, indices.size() * sizeof(uint32_t), indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    glGenVertexArrays(1, &vertex_array);
    glBindVertexArray(vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    for (int i = 0; i < attribute_count; ++i) {
        const int* attribute = attributes + 3 * i;  // location, components, byte offset
        glEnableVertexAttribArray(attribute[0]);
        glVertexAttribPointer(attribute[0], attribute[1], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(static_cast<intptr_t>(attribute[2])));
    }
    // The element buffer binding is stored in the bound vertex array, so it is set before that
    // array is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The vertex array and both buffers are created, filled and deleted within this one call.
    glDeleteVertexArrays(1, &vertex_array);
    glDeleteBuffers(2, buffers);
}

}  // namespace floor_meshes
