/*
 * Detonates bombs and applies blasts to what stands near. A bomb that touches an obstacle or the
 * boss creates its explosion prefab and hides itself. An Explosion acts once, in Start: it takes
 * life from a boss and hands each other collider it finds to BreakAndFling, which breaks walls and
 * then flings the object. The push is directed away from the mecha, not from the centre of the
 * blast.
 */
#include "hazards/blast.h"
#include "core/gamelayers.h"

#include <glm/geometric.hpp>

#include "hazards/boss.h"
#include "hazards/layers.h"
#include "hazards/target.h"
#include "hazards/walls.h"
#include "levels/game_reads.h"
#include "platform/core/random.h"
#include "platform/data/registry.h"
#include "platform/physics/physics.h"
#include "platform/tween/tween.h"

namespace Varnholt {

using namespace platform;

namespace {

constexpr float kFlingForce = 1500, kFlingShrink = 5;

glm::vec3 MechaPosition() {
    AHazardTarget* m = AHazardTarget::Current();
    return m ? m->transform()->position() : glm::vec3(0);
}

}  // namespace

void FlingObstacle(Collider* collider, const glm::vec3& from) {
    GameObject* go = collider->gameObject();
    if (go->destroyPending()) return;
    Rigidbody* rb = go->GetComponent<Rigidbody>();
    if (!rb) return;
    // Constraints go first, because a frozen axis would not answer the force and torque below.
    rb->SetConstraints(RigidbodyConstraints::None);
    glm::vec3 d = go->transform()->position() - from;
    float len = glm::length(d);
    // Dividing by a length near zero would give an invalid direction. An offset of (3, 0, 4) has
    // length 5 and gives a force of (900, 0, 1200).
    rb->AddForce(len > 0.00001f ? d / len * kFlingForce : glm::vec3(0));
    int x = Random::Range(-1000, 1000), y = Random::Range(-1000, 1000), z = Random::Range(-1000, 1000);
    rb->AddTorque(glm::vec3(float(x), float(y), float(z)));
    // Once disabled, this collider no longer blocks anything and later overlap queries do not find
    // it.
    collider->SetEnabled(false);
    Tween::Scale(go->transform(), 0.f, kFlingShrink);
    if (AHazardTarget* m = AHazardTarget::Current()) m->KeepOffCockpit(go);
}

void BreakAndFling(Collider* collider, const glm::vec3& from) {
    if (BreakableWall* wall = collider->gameObject()->GetComponent<BreakableWall>()) wall->Destruction();
    FlingObstacle(collider, from);
}

// ---- Bomb -----------------------------------------------------------------------------------------------

bool Bomb::spent() const {
    // The object's own active flag is the only record of being spent, so hiding a bomb for another
    // reason also disarms it, and showing it again rearms it.
    return !gameObject()->activeSelf();
}

void Bomb::ExplosionFx() {
    if (spent() || gameObject()->destroyPending()) return;
    // The explosion is parented to the map and not to the bomb, which is hidden two steps later
    // and would hide its children with it.
    if (Explosion) Instantiate(Explosion, transform()->position(), glm::quat(1, 0, 0, 0), MapTransform());
    PlayPilotSound("Explosion", 0.25f);
    gameObject()->SetActive(false);
}

void Bomb::OnCollisionEnter(const Collision& collision) {
    GameObject* other = collision.gameObject;
    if (!other) return;
    if (other->CompareTag(GameTags::kObstacle) || other->layer() == Layers::NameToLayer("Boss"))
        ExplosionFx();
}

// ---- Explosion ------------------------------------------------------------------------------------------

void Explosion::Start() {
    // With the mecha at x = 0, a blast at 15 and an obstacle at 12, the obstacle flies towards
    // greater x, through the blast.
    glm::vec3 from = MechaPosition();
    for (Collider* c : Physics::OverlapSphere(transform()->position(), kRadius, HazardLayers::kBlastMask)) {
        if (Boss* boss = c->gameObject()->GetComponent<Boss>()) {
            boss->LostLife(kBossDamage);
            // Without this the boss would go on to be flung and shrunk like an obstacle.
            continue;
        }
        BreakAndFling(c, from);
    }
}

}  // namespace Varnholt

PLATFORM_REGISTER_COMPONENT(Varnholt::Bomb) {
    type.Field("Explosion", &Varnholt::Bomb::Explosion);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::Explosion) {}
