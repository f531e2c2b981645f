// Primitive meshes: their documented sizes, and every triangle facing outwards (culling relies on it).
#include <gtest/gtest.h>

#include <string>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "platform/render/mesh.h"

namespace platform {
namespace {

TEST(PrimitiveMesh, SizesAndOutwardTriangles) {
    struct Case {
        PrimitiveType type;
        glm::vec3 size;
        // False for the flat shapes: they lie in a plane through the origin, so the centroid test
        // below would give exactly 0 and fail.
        bool closed;
    };
    const Case cases[] = {
        {PrimitiveType::Cube, {1, 1, 1}, true},     {PrimitiveType::Sphere, {1, 1, 1}, true},
        {PrimitiveType::Capsule, {1, 2, 1}, true},  {PrimitiveType::Cylinder, {1, 2, 1}, true},
        {PrimitiveType::Plane, {10, 0, 10}, false}, {PrimitiveType::Quad, {1, 1, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(PrimitiveName(c.type));
        const MeshData& m = PrimitiveMesh(c.type);
        glm::vec3 size = m.boundsMax - m.boundsMin;
        EXPECT_NEAR(glm::distance(size, c.size), 0.f, 1e-4f);
        EXPECT_NEAR(glm::length(m.boundsMax + m.boundsMin), 0.f, 1e-4f);  // centred on the origin
        // Must be fatal: the loop below reads indices i + 1 and i + 2, which a trailing partial
        // triangle would put past the end.
        ASSERT_EQ(m.indices.size() % 3, 0u);
        ASSERT_FALSE(m.indices.empty());
        double area = 0;
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                             &d = m.vertices[m.indices[i + 2]];
            // Points to the side set by the winding order and is twice the triangle's area long; a
            // degenerate triangle gives zero and fails the strict checks below.
            glm::vec3 face = glm::cross(b.position - a.position, d.position - a.position);
            area += glm::length(face) / 2;
            ASSERT_GT(glm::dot(face, a.normal + b.normal + d.normal), 0.f) << "triangle " << i / 3;
            // Winding and normals could agree yet both point inwards. These solids are convex and
            // centred on the origin, so an outward face points the same way as its centroid.
            if (c.closed) {
                glm::vec3 centroid = (a.position + b.position + d.position) / 3.f;
                ASSERT_GT(glm::dot(face, centroid), 0.f) << "triangle " << i / 3 << " faces inwards";
            }
        }
        for (auto& v : m.vertices) ASSERT_NEAR(glm::length(v.normal), 1.f, 1e-4f);
        if (c.type == PrimitiveType::Cube) {
            // Six 1 x 1 faces; a missing or doubled triangle would pass the direction checks but
            // change this sum.
            EXPECT_NEAR(area, 6.0, 1e-4);
        } else if (c.type == PrimitiveType::Sphere) {
            // Flat triangles only approximate the curved surface, hence the wider tolerance.
            EXPECT_NEAR(area, 3.14159, 0.05);  // 4 pi r^2 with r = 0.5
        }
    }
    // A camera looking along +z sees the quad's front.
    EXPECT_EQ(PrimitiveMesh(PrimitiveType::Quad).vertices[0].normal, glm::vec3(0, 0, -1));
}

// What a viewer far along `viewer` sees of a mesh under `turn`: the area of its triangles turned that way,
// projected across the view.
double SeenArea(const MeshData& m, const glm::mat3& turn, const glm::vec3& viewer) {
    double seen = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        glm::vec3 a = turn * m.vertices[m.indices[i]].position,
                  b = turn * m.vertices[m.indices[i + 1]].position,
                  c = turn * m.vertices[m.indices[i + 2]].position;
        glm::vec3 face = glm::cross(b - a, c - a) * 0.5f;
        float d = glm::dot(face, glm::normalize(viewer));
        if (d > 0) seen += d;
    }
    return seen;
}

// A cube's and a cylinder's facing half, turned towards any viewer, shows all the whole mesh shows, with
// fewer vertices, and keeps its winding (a rotation, never a mirror).
TEST(PrimitiveMesh, FacingHalvesTurnedToTheViewerShowTheWhole) {
    const glm::vec3 viewers[] = {{3, 2, 4},        {-3, 2, 4},      {3, -2, 4},        {3, 2, -4},
                                 {-3, -2, -4},     {0.2f, 5, 0.1f}, {-0.2f, -5, 0.3f}, {6, 0.1f, -0.2f},
                                 {0.1f, 0.3f, -7}, {-2, 3, -0.4f}};
    for (PrimitiveType type : {PrimitiveType::Cube, PrimitiveType::Cylinder})
        for (MeshDetail detail :
             {MeshDetail::Full, type == PrimitiveType::Cube ? MeshDetail::Coarse : MeshDetail::Far}) {
            const MeshData& whole = PrimitiveMesh(type, detail);
            const MeshData& half = PrimitiveMesh(type, detail, true);
            EXPECT_LT(half.vertices.size() * 10, whole.vertices.size() * 8) << PrimitiveName(type);
            for (const glm::vec3& v : viewers) {
                SCOPED_TRACE(std::string(PrimitiveName(type)) + " from " + std::to_string(v.x) + ", " +
                             std::to_string(v.y) + ", " + std::to_string(v.z));
                glm::mat3 turn = FacingTurn(type, v);
                EXPECT_NEAR(glm::determinant(turn), 1.f, 1e-6f);
                double all = SeenArea(whole, glm::mat3(1), v);
                EXPECT_GT(all, 0.1);
                EXPECT_NEAR(SeenArea(half, turn, v), all, 1e-4 * all);
            }
        }
}

// A cube thin across one axis, drawn as its face across that axis turned to the viewer, shows what the
// whole cube shows but for its slivers along that axis.
TEST(PrimitiveMesh, AThinCubesOneFaceShowsWhatTheWholeShows) {
    const MeshData& whole = PrimitiveMesh(PrimitiveType::Cube);
    const MeshData& face = PrimitiveMesh(PrimitiveType::Cube, MeshDetail::Far, true);
    EXPECT_EQ(face.vertices.size(), 4u);
    const glm::vec3 viewers[] = {{3, 2, 4}, {-3, -2, 4}, {0.5f, 6, -1}, {-5, 0.3f, -0.2f}};
    for (int axis = 0; axis < 3; ++axis)
        for (const glm::vec3& v : viewers) {
            SCOPED_TRACE("thin across " + std::to_string(axis) + " seen from " + std::to_string(v.x) + ", " +
                         std::to_string(v.y) + ", " + std::to_string(v.z));
            glm::mat3 scale(1);
            scale[axis][axis] = 0.01f;
            glm::mat3 turn = ThinFaceTurn(axis, v);
            EXPECT_NEAR(glm::determinant(turn), 1.f, 1e-6f);
            double all = SeenArea(whole, scale, v), seen = SeenArea(face, scale * turn, v);
            EXPECT_GT(seen, 0.0);
            // What is missing is at most the two slivers on the viewer's side, 1 by 0.01 each.
            EXPECT_LE(seen, all + 1e-6);
            EXPECT_GE(seen, all - 0.02 - 1e-6);
        }
}

}  // namespace
}  // namespace platform
