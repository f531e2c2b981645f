/*
 * Breaks walls into flying pieces and fires the arm gun's bullets. A wall is broken either by a
 * direct call to Destruction or by a tagged collider in its trigger, and both paths meet at the
 * same one-time guard. Pieces and bullets clean up alike: a tween shrinks them to a tenth and its
 * callback destroys them, through a reference that may have gone null meanwhile.
 */
#include "hazards/walls.h"
#include "core/gamelayers.h"

#include "framework/vibrationmanager.h"
#include "hazards/target.h"
#include "levels/cam.h"
#include "levels/game_reads.h"
#include "platform/data/registry.h"
#include "platform/physics/physics.h"
#include "platform/tween/tween.h"

namespace Varnholt {

using namespace platform;

namespace {

constexpr float kPieceForce = 500, kPieceRadius = 5, kPieceShrink = 2;
constexpr float kBulletForce = 3000, kBulletShrink = 4;

}  // namespace

// ---- BreakableWall --------------------------------------------------------------------------------------

void BreakableWall::Destruction() {
    // The trigger can report the same collider step after step, so repeated calls must end here,
    // before any haptic, shake or sound.
    if (_destroyed || gameObject()->destroyPending()) return;
    if (VHMANAGER && VHMANAGER->vibrationManager) VHMANAGER->vibrationManager->MediumImpact(0.03f, "");
    _destroyed = true;
    if (CAM) CAM->CamShakeHard();
    PlayPilotSound("WallBreak", 1);
    if (model) model->SetActive(false);
    if (fractures) fractures->SetActive(true);
    if (Collider* own = GetComponent<Collider>()) own->SetEnabled(false);
    // A wall without pieces has still vanished and stopped colliding by this point.
    if (!fractures) return;
    glm::vec3 center = transform()->position();
    Transform* pieces = fractures->transform();
    for (int i = 0; i < pieces->childCount(); ++i) {
        Transform* piece = pieces->GetChild(i);
        if (Rigidbody* rb = piece->gameObject()->GetComponent<Rigidbody>())
            rb->AddExplosionForce(kPieceForce, center, kPieceRadius, 0, ForceMode::Force);
        if (AHazardTarget* m = AHazardTarget::Current()) m->KeepOffCockpit(piece->gameObject());
        // Pieces are destroyed only when their 2 s shrink ends, not inside the loop, so childCount
        // and the indices hold while it runs.
        Tween::Scale(piece, 0.1f, kPieceShrink).OnComplete([go = Ref<GameObject>(piece->gameObject())] {
            if (go) Destroy(go.get());
        });
    }
}

void BreakableWall::OnTriggerEnter(Collider* other) {
    OnTriggerStay(other);
}

void BreakableWall::OnTriggerStay(Collider* other) {
    // The tag is read on every call, so a collider that gains it while already inside still breaks
    // the wall.
    if (other->gameObject()->CompareTag(GameTags::kDestroyer)) Destruction();
}

// ---- Bullet and gun -------------------------------------------------------------------------------------

void Bullet::OnCollisionEnter(const Collision& /*collision*/) {
    Destroy(gameObject());
}

void ArmGun::Awake() {
    VHBehaviour::Awake();
    BindMethod("Shoot", [this] { Shoot(); });
}

void ArmGun::Shoot() {
    if (!fireBall || !shootPos) return;
    GameObject* ball = Instantiate(fireBall, shootPos->position(), shootPos->rotation(), MapTransform());
    if (!ball) return;
    PlayPilotSound("ShootingBalls", 1);
    // Straight ahead of the mecha, however the arm happens to be turned.
    if (Rigidbody* rb = ball->GetComponent<Rigidbody>()) rb->AddForce({0, 0, kBulletForce}, ForceMode::Force);
    // A bullet that hits nothing is gone after 4 s; one that collided earlier was destroyed by its
    // own handler, hence the check.
    Tween::Scale(ball->transform(), 0.1f, kBulletShrink).OnComplete([go = Ref<GameObject>(ball)] {
        if (go) Destroy(go.get());
    });
}

}  // namespace Varnholt

PLATFORM_REGISTER_COMPONENT(Varnholt::BreakableWall) {
    using W = Varnholt::BreakableWall;
    type.Field("model", &W::model).Field("fractures", &W::fractures).ReadOnly("destroyed", &W::destroyed);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::Bullet) {}
PLATFORM_REGISTER_COMPONENT(Varnholt::ArmGun) {
    type.Field("fireBall", &Varnholt::ArmGun::fireBall).Field("shootPos", &Varnholt::ArmGun::shootPos);
}
