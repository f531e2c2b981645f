#include "bot/hazardsense.h"

#include <algorithm>

#include "core/gamelayers.h"
#include "hazards/walls.h"
#include "levels/map.h"
#include "platform/physics/physics.h"

namespace Varnholt {

using namespace platform;

namespace {

// Ranges (world z of the wall's face) at which a player uses each tool.
constexpr float kGunFrom = 4, kGunTo = 70;
constexpr float kDrillTo = 14;
constexpr float kBombFrom = 16, kBombTo = 30;

}  // namespace

void HazardSense::Read(Map* map, float mapX, const GameObject* mecha) {
    _walls.clear();
    _ids.clear();
    if (mecha) {
        glm::vec3 at = mecha->transform()->position();
        if (ArmGun* gun = mecha->GetComponentInChildren<ArmGun>(); gun && gun->shootPos)
            _gunX = gun->shootPos->position().x - at.x;
        for (Collider* c : mecha->GetComponentsInChildren<Collider>(true))
            if (c->isTrigger() && c->gameObject()->CompareTag(GameTags::kDestroyer)) {
                // Its width does not change while drilling; read it where it stands (switched on or not).
                glm::vec3 half = c->transform()->lossyScale() * 0.5f;
                if (auto* b = dynamic_cast<BoxCollider*>(c)) _drillHalf = b->size().x * half.x;
            }
    }
    if (!map) return;
    for (BreakableWall* w : map->GetComponentsInChildren<BreakableWall>()) {
        if (w->destroyed() || !w->model || !w->model->activeInHierarchy()) continue;
        auto* body = w->model->GetComponent<Collider>();
        if (!body || !body->enabled()) continue;
        Bounds b = body->bounds();
        bool armoured = false;
        int hurting = 0;
        for (Collider* c : w->model->GetComponentsInChildren<Collider>()) {
            armoured |= c->gameObject()->layer() == GameLayers::kArmour;
            hurting += c->gameObject()->CompareTag(GameTags::kObstacles);
        }
        // Stakes in front (more than the model's own box hurt) keep the drill out of reach.
        bool spiked = hurting > 1;
        _walls.push_back(Wall{b.min().x - mapX, b.max().x - mapX, b.min().z, !spiked, !armoured});
        _ids.push_back(w);
    }
}

int HazardSense::WallOf(const Collider* c) const {
    if (_ids.empty()) return -1;
    const BreakableWall* w = c->gameObject()->GetComponentInParent<BreakableWall>(true);
    auto it = std::find(_ids.begin(), _ids.end(), static_cast<const void*>(w));
    return it == _ids.end() ? -1 : int(it - _ids.begin());
}

float HazardSense::OwnSpeedZ(const Collider* c) {
    Rigidbody* rb = c->attachedRigidbody();
    if (!rb || rb->isKinematic() || rb->constraints() == RigidbodyConstraints::FreezeAll) return 0;
    return rb->velocity().z;
}

bool HazardSense::Clears(int wall, float x) const {
    if (wall < 0 || wall >= int(_walls.size())) return false;
    const Wall& w = _walls[size_t(wall)];
    if (w.drillable) return true;  // the reach covers every wall the body would meet
    // Bullets fly from the right arm: only the wall in front of it breaks.
    return w.shootable && w.x0 + 0.3f < x + _gunX && x + _gunX < w.x1 - 0.3f;
}

HazardSense::Tools HazardSense::Choose(float x, bool bombAtHand) const {
    Tools t;
    for (const Wall& w : _walls) {
        bool inLane = w.x1 > x - _drillHalf && w.x0 < x + _drillHalf;
        if (w.drillable && inLane && w.zFace > 0 && w.zFace < kDrillTo) t.drill = true;
        if (w.shootable && w.x0 < x + _gunX && x + _gunX < w.x1 && w.zFace > kGunFrom && w.zFace < kGunTo)
            t.gun = true;
        if (bombAtHand && inLane && w.zFace > kBombFrom && w.zFace < kBombTo) t.bomb = true;
    }
    return t;
}

}  // namespace Varnholt
