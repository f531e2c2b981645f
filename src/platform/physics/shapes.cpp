// Shape dimensions under scale, and the exact overlap tests behind OverlapBox and OverlapSphere.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include "platform/physics/world_internal.h"

namespace platform::physics_detail {
namespace {

// Lower bound for half extents and radii in DimsFor, so a collider scaled to zero still has some
// volume.
constexpr float kMinDim = 1e-4f;

float MaxComp(const glm::vec3& v) {
    return std::max(v.x, std::max(v.y, v.z));
}

// A box as its centre, three world-space axes and the half extent along each; `e[i]` belongs to
// `axis[i]`. The axes must have unit length, because projections on them are compared directly
// with the extents.
struct Obb {
    glm::vec3 c;
    glm::vec3 axis[3];
    glm::vec3 e;
};

Obb ToObb(const glm::vec3& c, const glm::quat& q, const glm::vec3& e) {
    // The columns of the rotation matrix are the box's local axes turned into world space.
    glm::mat3 m = glm::mat3_cast(q);
    return Obb{c, {m[0], m[1], m[2]}, e};
}

// Squared distance from p to the box.
float DistSqPointObb(const glm::vec3& p, const Obb& b) {
    glm::vec3 d = p - b.c;
    float sq = 0;
    for (int i = 0; i < 3; ++i) {
        float t = glm::dot(d, b.axis[i]);
        // Only the part beyond a face counts, so a point inside gives 0. With half extents of 1,
        // an offset of (4, 5, 0) along the axes has excesses 3 and 4 and gives 25.
        float excess = std::abs(t) - b.e[i];
        if (excess > 0) sq += excess * excess;
    }
    return sq;
}

float DistSqPointSegment(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b) {
    glm::vec3 ab = b - a;
    float len = glm::dot(ab, ab);
    // `len` is the squared length, which makes t a fraction of the segment. A capsule without a
    // straight part has both ends in one place; t is then 0 and nothing is divided by zero.
    float t = len > 0 ? std::clamp(glm::dot(p - a, ab) / len, 0.f, 1.f) : 0.f;
    glm::vec3 q = a + ab * t - p;
    return glm::dot(q, q);
}

// The squared distance from a point moving along the segment to a convex box is convex in the segment
// parameter, so a golden-section search finds its minimum.
float DistSqSegmentObb(const glm::vec3& a, const glm::vec3& b, const Obb& box) {
    auto f = [&](float t) { return DistSqPointObb(a + (b - a) * t, box); };
    // The golden ratio lets each round reuse one inner point, so it costs one new evaluation. From
    // [0, 1] the points are 0.382 and 0.618; if the left is lower, the range becomes [0, 0.618]
    // and 0.382 is its new right point.
    const float g = 0.6180339887f;
    float lo = 0, hi = 1;
    float x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
    float f1 = f(x1), f2 = f(x2);
    // 48 rounds shrink the range to about 1e-10 of its length, below what a float can resolve
    // here.
    for (int i = 0; i < 48; ++i) {
        if (f1 < f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - g * (hi - lo);
            f1 = f(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + g * (hi - lo);
            f2 = f(x2);
        }
    }
    // The ends are tested too, because the inner points close in on an end without having to reach
    // it.
    return std::min({f(0), f(1), f1, f2});
}

// Separating-axis test of two oriented boxes: the 3 + 3 face normals and the 9 edge cross products.
bool ObbOverlap(const Obb& a, const Obb& b) {
    const float eps = 1e-6f;
    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Holds b's axes as seen from a, so the tests below can work in a's frame.
            r[i][j] = glm::dot(a.axis[i], b.axis[j]);
            absR[i][j] = std::abs(r[i][j]) + eps;  // near-parallel edges give a null cross product
        }
    glm::vec3 dw = b.c - a.c;
    float t[3] = {glm::dot(dw, a.axis[0]), glm::dot(dw, a.axis[1]), glm::dot(dw, a.axis[2])};
    for (int i = 0; i < 3; ++i) {
        float rb = b.e[0] * absR[i][0] + b.e[1] * absR[i][1] + b.e[2] * absR[i][2];
        // A gap along one axis is enough to part the boxes. Boxes with half extents of 1 and
        // centres 2.5 apart along x are separate; at 2 they touch and count as overlapping.
        if (std::abs(t[i]) > a.e[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = a.e[0] * absR[0][j] + a.e[1] * absR[1][j] + a.e[2] * absR[2][j];
        float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::abs(tj) > ra + b.e[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // The axis is perpendicular to edge i of a and edge j of b, so those two extents drop
            // out. It is not normalised: its length scales the distance and both radii alike.
            float ra = a.e[i1] * absR[i2][j] + a.e[i2] * absR[i1][j];
            float rb = b.e[j1] * absR[i][j2] + b.e[j2] * absR[i][j1];
            float d = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::abs(d) > ra + rb) return false;
        }
    }
    return true;
}

// Gives the centres of the two caps, not the tips; the callers account for the radius.
void CapsuleEnds(const ShapeDims& d, const glm::vec3& c, const glm::quat& q, glm::vec3& p0, glm::vec3& p1) {
    glm::vec3 axis(0);
    axis[d.axis] = d.halfSegment;
    glm::vec3 w = q * axis;
    p0 = c - w;
    p1 = c + w;
}

}  // namespace

ShapeDims DimsFor(const Collider& c, const glm::vec3& s) {
    ShapeDims d;
    d.type = c.shape();
    switch (d.type) {
        case ColliderShape::Box: {
            auto& box = static_cast<const BoxCollider&>(c);
            // The absolute value copes with negative sizes or scales: size (2, 1, 1) at scale (3,
            // 1, -2) gives half extents (3, 0.5, 1).
            d.halfExtents = glm::max(glm::abs(box.size() * s) * 0.5f, glm::vec3(kMinDim));
            break;
        }
        case ColliderShape::Sphere: {
            auto& sph = static_cast<const SphereCollider&>(c);
            // A sphere stays a sphere under uneven scale by taking the largest factor: radius 0.5
            // at (1, 3, 2) becomes 1.5.
            d.radius = std::max(sph.radius() * MaxComp(s), kMinDim);
            break;
        }
        case ColliderShape::Capsule: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            // Clamped because it is used as a vector index here and in CapsuleEnds.
            d.axis = std::clamp(cap.direction(), 0, 2);
            float radial = std::max(s[(d.axis + 1) % 3], s[(d.axis + 2) % 3]);
            d.radius = std::max(cap.radius() * radial, kMinDim);
            // The height is at least two radii, so the segment never gets a negative length.
            // Radius 0.5 and height 2 give a half segment of 0.5; height 0.5 is raised to 1 and
            // gives 0, a sphere.
            float h = std::max(cap.height() * s[d.axis], 2 * d.radius);
            d.halfSegment = h * 0.5f - d.radius;
            break;
        }
    }
    return d;
}

bool Overlaps(const QueryShape& q, const ShapeDims& d, const btTransform& pose) {
    glm::vec3 c = ToGlm(pose.getOrigin());
    glm::quat r = ToGlm(pose.getRotation());
    if (q.dims.type == ColliderShape::Box) {
        Obb qb = ToObb(q.position, q.rotation, q.dims.halfExtents);
        switch (d.type) {
            case ColliderShape::Box:
                return ObbOverlap(qb, ToObb(c, r, d.halfExtents));
            case ColliderShape::Sphere:
                // The roles are swapped: the collider's centre is the point and the query is the
                // box. Comparing squares avoids a square root.
                return DistSqPointObb(c, qb) <= d.radius * d.radius;
            case ColliderShape::Capsule: {
                glm::vec3 p0, p1;
                CapsuleEnds(d, c, r, p0, p1);
                return DistSqSegmentObb(p0, p1, qb) <= d.radius * d.radius;
            }
        }
        return false;
    }
    // A sphere query.
    float qr = q.dims.radius;
    switch (d.type) {
        case ColliderShape::Box:
            return DistSqPointObb(q.position, ToObb(c, r, d.halfExtents)) <= qr * qr;
        case ColliderShape::Sphere: {
            glm::vec3 v = q.position - c;
            float rr = qr + d.radius;
            return glm::dot(v, v) <= rr * rr;
        }
        case ColliderShape::Capsule: {
            glm::vec3 p0, p1;
            CapsuleEnds(d, c, r, p0, p1);
            // Adding the query's radius to the capsule's reduces the query to a point against a
            // segment.
            float rr = qr + d.radius;
            return DistSqPointSegment(q.position, p0, p1) <= rr * rr;
        }
    }
    return false;
}

}  // namespace platform::physics_detail
