/*
 * Launches rocks, throws bombs and spins objects, driven by per-frame checks and by delayed calls
 * made by name. A spawner waits for play, then repeats Spawn, which clones a rock and writes its
 * force and life time; the rock reads them only when its own first update in play launches it. The
 * drone runs on its own clock: it searches a fixed box, picks one collider and hands the landing
 * to a tween callback that detonates the bomb. Names passed to Invoke have to be bound in Awake
 * first.
 */
#include "hazards/rocks.h"

#include <glm/geometric.hpp>

#include "hazards/blast.h"
#include "hazards/layers.h"
#include "hazards/target.h"
#include "levels/game_reads.h"
#include "platform/core/time.h"
#include "platform/data/registry.h"
#include "platform/physics/physics.h"
#include "platform/tween/tween.h"

namespace Varnholt {

using namespace platform;

namespace {

// False while no game exists, so callers need no null check of their own.
bool GameIs(AGame::States s) {
    return VHBehaviour::GAME && VHBehaviour::GAME->state() == s;
}

// The drone's search box: world-fixed, 0 to 40 ahead of the origin, 12.5 to either side, 0 to 15 high.
constexpr glm::vec3 kDroneBoxCenter{0, 7.5f, 20}, kDroneBoxHalf{12.5f, 7.5f, 20};

}  // namespace

// ---- Rock -----------------------------------------------------------------------------------------------

void Rock::Awake() {
    VHBehaviour::Awake();
    BindMethod("Destroy", [this] { Destroy(gameObject()); });
}

void Rock::Start() {
    _rb = GetComponent<Rigidbody>();
}

void Rock::Update() {
    // The latch is set before the push, so a rock gets its force and its destroy timer once,
    // however often play is left and resumed.
    if (_launch || !IsPlaying()) return;
    _launch = true;
    Launch();
}

void Rock::Launch() {
    Invoke("Destroy", lifeTime);
    // Launch is public and may run before Start has looked up the body.
    if (!_rb) _rb = GetComponent<Rigidbody>();
    if (_rb) _rb->AddForce(transform()->forward() * force, ForceMode::Force);
}

// ---- RockSpawner ----------------------------------------------------------------------------------------

void RockSpawner::Awake() {
    VHBehaviour::Awake();
    BindMethod("Spawn", [this] { Spawn(); });
    BindMethod("CancelShooter", [this] { CancelShooter(); });
}

void RockSpawner::Start() {
    // Only a limited spawner shows its hole; an endless one, at -1, never withdraws.
    if (hole) hole->SetActive(shootNb != -1);
}

void RockSpawner::Update() {
    if (IsPlaying() && !_launch) {
        _launch = true;
        FirstShoot();
    }
    if (GameIs(AGame::States::Lose) || GameIs(AGame::States::Win)) CancelInvoke();
}

void RockSpawner::FirstShoot() {
    InvokeRepeating("Spawn", firstShoot, fireRate);
}

void RockSpawner::Spawn() {
    // The count drops even when no template or muzzle is set. Starting at 3 it goes 2, 1, 0 and
    // the third shot is the last; starting at -1 it goes -2, -3 and so on, moving away from the 0
    // tested below.
    --shootNb;
    if (objectToSpawn && spawnPos) {
        GameObject* copy =
            Instantiate(objectToSpawn, spawnPos->position(), spawnPos->rotation(), MapTransform());
        if (copy) {
            if (Rock* rock = copy->GetComponent<Rock>()) {
                rock->force = forceThrow;
                rock->lifeTime = lifeTimeObject;
            }
            Transform* t = copy->transform();
            // The full size has to be read before the copy is shrunk to 0.1, since it is the goal
            // of the 0.5 s growth.
            glm::vec3 full = t->localScale();
            t->SetLocalScale(glm::vec3(0.1f));
            Tween::Scale(t, full, 0.5f);
        }
    }
    if (shootNb == 0) {
        // The repeating Spawn is cancelled first; cancelling after the next line would drop the
        // withdrawal too.
        CancelInvoke();
        Invoke("CancelShooter", 1);
    }
}

void RockSpawner::CancelShooter() {
    // The hole changes parent before the slide so that it keeps its place in the world, and before
    // the endPos check so that it is left behind even when the spawner has nowhere to go.
    if (hole) hole->transform()->SetParent(MapTransform(), true);
    if (!endPos) return;
    Tween::Move(transform(), endPos->position() + glm::vec3(0, 0, 2), 1, false).SetEase(Ease::InBack);
}

// ---- DroneBomb ------------------------------------------------------------------------------------------

void DroneBomb::Update() {
    if (Time::time() > timeLaunch + kInterval) Target();
}

void DroneBomb::Target() {
    // The clock restarts before the search, so an empty box also costs a full interval instead of
    // being searched again every frame.
    timeLaunch = Time::time();
    std::vector<Collider*> found =
        Physics::OverlapBox(kDroneBoxCenter, kDroneBoxHalf, glm::quat(1, 0, 0, 0), HazardLayers::kBlastMask);
    if (found.empty()) return;
    AHazardTarget* mecha = AHazardTarget::Current();
    // Without a mecha, distances are measured from the world origin.
    glm::vec3 from = mecha ? mecha->transform()->position() : glm::vec3(0);
    Collider* chosen = nullptr;
    // Starting limit of the nearest search: with distances 12, 9 and 9 the first 9 is chosen, and
    // a collider 10000 or more away is passed over.
    float best = 10000;
    for (Collider* c : found) {
        float d = glm::distance(c->transform()->position(), from);
        if (d < best) {  // a tie keeps the earlier one
            best = d;
            chosen = c;
        }
    }
    if (!chosen) return;
    PlayPilotSound("ShootingBalls", 0.5f);
    if (!bomb) return;
    GameObject* copy = Instantiate(bomb, transform()->position(), glm::quat(1, 0, 0, 0), MapTransform());
    if (!copy) return;
    // The landing point is the target's position at the throw; the bomb does not follow a target
    // that moves during the 1 s flight.
    Tween::Jump(copy->transform(), chosen->transform()->position(), 8, 1, 1, false)
        .SetEase(Ease::Linear)
        .OnComplete([this, self = Ref<DroneBomb>(this), go = Ref<GameObject>(copy)] {
            if (!self || !go || !go->activeSelf()) return;  // it went off on contact already
            ExplosionFx(go->GetComponent<Bomb>());
        });
}

void DroneBomb::ExplosionFx(Bomb* b) {
    if (b) b->ExplosionFx();
}

// ---- AutoRotate -----------------------------------------------------------------------------------------

void AutoRotate::Update() {
    // Scaling by frame time keeps the speed independent of frame rate: 90 about y turns 1.8
    // degrees in a 0.02 s frame.
    transform()->Rotate(angle * Time::deltaTime(), Space::Self);
}

}  // namespace Varnholt

PLATFORM_REGISTER_COMPONENT(Varnholt::Rock) {
    using R = Varnholt::Rock;
    type.Field("force", &R::force).Field("lifeTime", &R::lifeTime).ReadOnly("launched", &R::launched);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::RockSpawner) {
    using S = Varnholt::RockSpawner;
    type.Field("objectToSpawn", &S::objectToSpawn)
        .Field("fireRate", &S::fireRate)
        .Field("firstShoot", &S::firstShoot)
        .Field("forceThrow", &S::forceThrow)
        .Field("lifeTimeObject", &S::lifeTimeObject)
        .Field("shootNb", &S::shootNb)
        .Field("spawnPos", &S::spawnPos)
        .Field("hole", &S::hole)
        .Field("endPos", &S::endPos)
        .ReadOnly("launched", &S::launched);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::DroneBomb) {
    type.Field("bomb", &Varnholt::DroneBomb::bomb).Field("timeLaunch", &Varnholt::DroneBomb::timeLaunch);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::AutoRotate) {
    type.Field("angle", &Varnholt::AutoRotate::angle);
}
