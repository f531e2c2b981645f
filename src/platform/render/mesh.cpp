/*
 * Generates the vertices and indices of six primitive shapes at three levels of detail, and
 * supplies the rotations that let a partial mesh stand in for a whole one. A shape function emits
 * vertices and triangles through a shared builder, which settles the winding; the bounds are then
 * measured from the finished vertices. The first request builds the whole table of variants, and
 * later requests only index into it. The turn functions do not touch the table: a caller picks a
 * facing mesh and multiplies the matching turn into its own matrices.
 */
#include "platform/render/mesh.h"

#include <array>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

namespace platform {
namespace {

// Appends to a mesh owned by the caller, so a shape function may keep its own index arithmetic
// beside it. Vertices must be added before the triangles that name them, as Triangle reads their
// positions and normals back.
class Builder {
  public:
    explicit Builder(MeshData& m) : _m(m) {}
    // Returns the new vertex's index. Indices are 16 bits, so a mesh must stay within 65536
    // vertices; the largest here, the full capsule, has 18 rings of 25, or 450. The normal must
    // not be zero, since it is normalized.
    uint16_t Vertex(glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
        _m.vertices.push_back({p, glm::normalize(n), uv});
        return uint16_t(_m.vertices.size() - 1);
    }
    // Orders each triangle so it faces along its vertex normals: no hand-worked winding to get wrong.
    void Triangle(uint16_t a, uint16_t b, uint16_t c) {
        const auto &va = _m.vertices[a], &vb = _m.vertices[b], &vc = _m.vertices[c];
        glm::vec3 face = glm::cross(vb.position - va.position, vc.position - va.position);
        if (glm::dot(face, face) < 1e-12f) return;  // the collapsed triangles at a sphere's poles
        // Swapping two corners reverses the winding. For the plane, corners (-5,0,-5), (5,0,-5),
        // (5,0,5) give a cross product of (0,-100,0), against the normal +y, so b and c change
        // places.
        if (glm::dot(face, va.normal + vb.normal + vc.normal) < 0) std::swap(b, c);
        _m.indices.insert(_m.indices.end(), {a, b, c});
    }
    // The corners must follow the outline in either direction, because the quad is split along the
    // diagonal from a to c. When two neighbouring corners coincide, one half collapses and is
    // dropped, leaving a single triangle.
    void Quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

  private:
    MeshData& _m;
};

// Corners are not shared between faces, as each face needs its own flat normal: 24 vertices whole,
// 12 facing, 4 with one face. `oneFace` has no effect unless `facing` is set too.
void Cube(MeshData& m, bool facing, bool oneFace) {
    Builder b(m);
    const std::array<glm::vec3, 6> normals = {glm::vec3{1, 0, 0}, {-1, 0, 0}, {0, 1, 0},
                                              {0, -1, 0},         {0, 0, 1},  {0, 0, -1}};
    for (glm::vec3 n : normals) {
        // The normals are unit axes, so the sum of components is the sign of the axis: this keeps
        // +x, +y and +z.
        if (facing && n.x + n.y + n.z < 0) continue;
        if (facing && oneFace && n.z <= 0) continue;
        // Two axes spanning the face.
        glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        // Perpendicular to both n and u, whatever its sign; Triangle corrects the winding if the
        // corners come out reversed.
        glm::vec3 v = glm::cross(n, u);
        glm::vec3 c = n * 0.5f;
        uint16_t i0 = b.Vertex(c - u * 0.5f - v * 0.5f, n, {0, 0});
        uint16_t i1 = b.Vertex(c + u * 0.5f - v * 0.5f, n, {1, 0});
        uint16_t i2 = b.Vertex(c + u * 0.5f + v * 0.5f, n, {1, 1});
        uint16_t i3 = b.Vertex(c - u * 0.5f + v * 0.5f, n, {0, 1});
        b.Quad(i0, i1, i2, i3);
    }
}

// One vertex at each pole and none doubled at the seam (nothing reads texture coordinates there): the
// fewest vertices a sphere of these segments and rings can have.
void Sphere(MeshData& m, float r, int segments, int rings) {
    Builder b(m);
    const float pi = glm::pi<float>();
    uint16_t top = b.Vertex({0, r, 0}, {0, 1, 0}, {0.5f, 1});
    // Taken after the top pole is added, so it is the index of the first vertex of ring 1.
    uint16_t first = uint16_t(m.vertices.size());
    for (int i = 1; i < rings; ++i) {
        float phi = pi * float(i) / float(rings);
        float y = std::cos(phi), s = std::sin(phi);
        for (int j = 0; j < segments; ++j) {
            float theta = 2 * pi * float(j) / float(segments);
            glm::vec3 n(s * std::cos(theta), y, s * std::sin(theta));
            b.Vertex(n * r, n, {float(j) / float(segments), 1.f - float(i) / float(rings)});
        }
    }
    uint16_t bottom = b.Vertex({0, -r, 0}, {0, -1, 0}, {0.5f, 0});
    // Maps ring and segment to an index. The modulo closes the seam: with 24 segments and `first`
    // at 1, at(2, 24) is 1 + 24 + 0 = 25, the same vertex as at(2, 0).
    auto at = [&](int i, int j) {
        if (i == 0) return top;
        if (i == rings) return bottom;
        return uint16_t(first + (i - 1) * segments + j % segments);
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) b.Quad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
}

// `rings` must be even, so that rings / 2 falls exactly on the equator (phi of a quarter turn);
// 16, 8 and 4 all are. Half the straight part plus the radius gives 1, hence a height of 2.
void Capsule(MeshData& m, int segments, int rings) {
    const float r = 0.5f, half = 0.5f;
    Builder b(m);
    const float pi = glm::pi<float>();
    // Upper cap rings 0..rings/2 at +half, lower cap rings rings/2..rings at -half; the equator appears twice
    // so the straight part between them is a band of its own.
    auto ring = [&](int i, float offset) {
        float phi = pi * float(i) / float(rings);
        float y = std::cos(phi), s = std::sin(phi);
        uint16_t start = uint16_t(m.vertices.size());
        // One vertex more than there are segments: the last repeats the first place with u = 1, so
        // the quads below can use j + 1 without wrapping.
        for (int j = 0; j <= segments; ++j) {
            float theta = 2 * pi * float(j) / float(segments);
            glm::vec3 n(s * std::cos(theta), y, s * std::sin(theta));
            glm::vec3 p = n * r + glm::vec3(0, offset, 0);
            b.Vertex(p, n, {float(j) / float(segments), (p.y + 1.f) * 0.5f});
        }
        return start;
    };
    std::vector<uint16_t> starts;
    for (int i = 0; i <= rings / 2; ++i) starts.push_back(ring(i, half));
    for (int i = rings / 2; i <= rings; ++i) starts.push_back(ring(i, -half));
    // Joins each ring to the next. With 16 rings there are 18 starts, and the pair at positions 8
    // and 9 holds the two equators, which makes the straight band.
    for (size_t k = 0; k + 1 < starts.size(); ++k)
        for (int j = 0; j < segments; ++j)
            b.Quad(uint16_t(starts[k] + j), uint16_t(starts[k + 1] + j), uint16_t(starts[k + 1] + j + 1),
                   uint16_t(starts[k] + j + 1));
}

// The side's vertices are shared by neighbouring segments (their normals agree there).
void Cylinder(MeshData& m, int segments, bool facing) {
    const float r = 0.5f, half = 1.f;
    Builder b(m);
    const float pi = glm::pi<float>();
    uint16_t first = uint16_t(m.vertices.size());
    for (int j = 0; j < segments; ++j) {
        float t = 2 * pi * float(j) / float(segments), u = float(j) / float(segments);
        glm::vec3 n(std::cos(t), 0, std::sin(t));
        b.Vertex(n * r + glm::vec3(0, -half, 0), n, {u, 0});
        b.Vertex(n * r + glm::vec3(0, half, 0), n, {u, 1});
    }
    for (int j = 0; j < segments; ++j) {
        // Each step around added a bottom and then a top vertex, hence the factor of 2; the modulo
        // joins the last segment to the first.
        auto at = [&](int k, int top) { return uint16_t(first + 2 * (k % segments) + top); };
        b.Quad(at(j, 0), at(j + 1, 0), at(j + 1, 1), at(j, 1));
    }
    // The caps repeat the rim's positions with vertical normals, since sharing the side's vertices
    // would shade the edge as if it were round.
    for (float side : {1.f, -1.f}) {
        if (facing && side < 0) continue;
        glm::vec3 n(0, side, 0);
        // A fan from one rim vertex: no centre vertex.
        std::vector<uint16_t> rim;
        for (int j = 0; j < segments; ++j) {
            float t = 2 * pi * float(j) / float(segments);
            glm::vec3 p(std::cos(t) * r, side * half, std::sin(t) * r);
            rim.push_back(b.Vertex(p, n, {0.5f + p.x, 0.5f + p.z}));
        }
        // A rim of n vertices takes n - 2 triangles, 22 for 24 segments.
        for (int j = 1; j + 1 < segments; ++j) b.Triangle(rim[0], rim[size_t(j)], rim[size_t(j) + 1]);
    }
}

// u and v must be unit vectors at right angles to n; they set the extent only, while n alone
// decides which side is the front.
void Plane(MeshData& m, float size, glm::vec3 n, glm::vec3 u, glm::vec3 v) {
    Builder b(m);
    float h = size * 0.5f;
    uint16_t i0 = b.Vertex(-u * h - v * h, n, {0, 0});
    uint16_t i1 = b.Vertex(u * h - v * h, n, {1, 0});
    uint16_t i2 = b.Vertex(u * h + v * h, n, {1, 1});
    uint16_t i3 = b.Vertex(-u * h + v * h, n, {0, 1});
    b.Quad(i0, i1, i2, i3);
}

// Only round shapes use the segment and ring counts. A sphere comes to 24 * 15 + 2 = 362 vertices
// in full, 86 coarse and 26 far.
MeshData Build(PrimitiveType type, MeshDetail detail, bool facing) {
    MeshData m;
    const int segments = detail == MeshDetail::Full ? 24 : detail == MeshDetail::Coarse ? 12 : 8;
    const int rings = detail == MeshDetail::Full ? 16 : detail == MeshDetail::Coarse ? 8 : 4;
    switch (type) {
        case PrimitiveType::Cube:
            Cube(m, facing, detail == MeshDetail::Far);
            break;
        case PrimitiveType::Sphere:
            Sphere(m, 0.5f, segments, rings);
            break;
        case PrimitiveType::Capsule:
            Capsule(m, segments, rings);
            break;
        case PrimitiveType::Cylinder:
            Cylinder(m, segments, facing);
            break;
        case PrimitiveType::Plane:
            Plane(m, 10.f, {0, 1, 0}, {1, 0, 0}, {0, 0, 1});
            break;
        case PrimitiveType::Quad:
            Plane(m, 1.f, {0, 0, -1}, {1, 0, 0}, {0, 1, 0});
            break;
    }
    // Starts from a real vertex, so the box never takes in a point the mesh lacks: the far facing
    // cube's box is flat at z = 0.5.
    m.boundsMin = m.boundsMax = m.vertices.empty() ? glm::vec3(0) : m.vertices[0].position;
    for (auto& v : m.vertices) {
        m.boundsMin = glm::min(m.boundsMin, v.position);
        m.boundsMax = glm::max(m.boundsMax, v.position);
    }
    return m;
}

}  // namespace

// The returned reference stays valid for the rest of the program. The index packs detail, facing
// and type, and the builder loop unpacks it the same way: a coarse facing cylinder is (1 * 2 + 1)
// * 6 + 3 = 21, and 21 gives back type 3, detail 1, facing. The renderer's SlotOf uses this layout
// too, so they must change together.
const MeshData& PrimitiveMesh(PrimitiveType type, MeshDetail detail, bool facing) {
    constexpr int kVariants = kMeshDetailCount * 2;
    static const std::array<MeshData, kVariants* kPrimitiveTypeCount> meshes = [] {
        std::array<MeshData, kVariants * kPrimitiveTypeCount> all;
        for (int i = 0; i < int(all.size()); ++i)
            all[size_t(i)] =
                Build(PrimitiveType(i % kPrimitiveTypeCount), MeshDetail(i / kPrimitiveTypeCount / 2),
                      (i / kPrimitiveTypeCount) % 2 == 1);
        return all;
    }();
    return meshes[size_t((int(detail) * 2 + (facing ? 1 : 0)) * kPrimitiveTypeCount + int(type))];
}

// The columns are where the mesh's x, y and z go, so +z lands on c. Taking cross(b, c) as the
// first column keeps the determinant at +1. For axis 0 and v.x = -2, the +z face turns to -x.
// `axis` must be 0, 1 or 2.
glm::mat3 ThinFaceTurn(int axis, const glm::vec3& v) {
    glm::vec3 c(0), b(0);
    c[axis] = v[axis] < 0 ? -1.f : 1.f;
    b[(axis + 1) % 3] = 1;
    return glm::mat3(glm::cross(b, c), b, c);
}

// Shapes other than the cube and cylinder get the identity. A zero component counts as positive.
glm::mat3 FacingTurn(PrimitiveType type, const glm::vec3& v) {
    auto sign = [](float x) { return x < 0 ? -1.f : 1.f; };
    glm::vec3 s(1);
    if (type == PrimitiveType::Cube)
        s = {sign(v.x), sign(v.y), sign(v.z)};
    else if (type == PrimitiveType::Cylinder)
        s = {1, sign(v.y), sign(v.y)};  // half a turn about x: the top to the bottom (z is symmetric)
    // The swap is multiplied on the right so that it acts before the flips. For v = (-1, 2, 3) the
    // faces +x, +y, +z go to +y, -x, +z, the viewer's three sides; in the other order they would
    // go to -y, +x, +z.
    glm::mat3 turn(1);
    for (int i = 0; i < 3; ++i) turn[i][i] = s[i];
    // An odd number of flips is a mirror; swapping x and y as well (a symmetry of the cube, whose three
    // faces there it only reorders) makes it a rotation.
    if (s.x * s.y * s.z < 0) turn = turn * glm::mat3(0, 1, 0, 1, 0, 0, 0, 0, 1);
    return turn;
}

const char* PrimitiveName(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Cube:
            return "Cube";
        case PrimitiveType::Sphere:
            return "Sphere";
        case PrimitiveType::Capsule:
            return "Capsule";
        case PrimitiveType::Cylinder:
            return "Cylinder";
        case PrimitiveType::Plane:
            return "Plane";
        case PrimitiveType::Quad:
            return "Quad";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "?";
}

}  // namespace platform
