/*
 * Both tests bring the world point into the object's own frame first, so the box moves and turns
 * with its object; there its edges lie at center plus and minus half of size.
 */
#include "pilot/cockpitbounds.h"

#include <algorithm>

#include "platform/core/transform.h"
#include "platform/data/registry.h"

namespace Varnholt {

glm::vec3 CockpitBounds::ClampWalk(const glm::vec3& world) const {
    glm::vec3 local = transform()->InverseTransformPoint(world);
    glm::vec3 lo = center - size * 0.5f, hi = center + size * 0.5f;
    // std::clamp needs lo no greater than hi, so size must not be negative.
    local.x = std::clamp(local.x, lo.x, hi.x);
    local.z = std::clamp(local.z, lo.z, hi.z);
    glm::vec3 out = transform()->TransformPoint(local);
    return {out.x, world.y, out.z};
}

bool CockpitBounds::Holds(const glm::vec3& world) const {
    glm::vec3 local = transform()->InverseTransformPoint(world);
    // Along an axis with size 1, a tolerance of 0.4 accepts points up to 0.9 from center.
    glm::vec3 lo = center - size * 0.5f - tolerance, hi = center + size * 0.5f + tolerance;
    return local.x >= lo.x && local.x <= hi.x && local.y >= lo.y && local.y <= hi.y && local.z >= lo.z &&
           local.z <= hi.z;
}

}  // namespace Varnholt

PLATFORM_REGISTER_COMPONENT(Varnholt::CockpitBounds) {
    using B = Varnholt::CockpitBounds;
    type.Field("center", &B::center).Field("size", &B::size).Field("tolerance", &B::tolerance);
}
