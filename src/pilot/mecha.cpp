/*
 * Runs the walking machine's side of a level: the cockpit stations' calls, footfalls, hits and
 * flying debris. Station calls mostly pass straight to PLAYER, which owns travel speed and the
 * boost count, while this class keeps the panel, life, shield and recovery state. Contacts and
 * attack triggers end in ImpactDamage, which picks one outcome; a hit that costs something goes
 * through ShockObstacle and is paid for in EndRecovery two seconds later. Thrown debris arrives
 * through KeepOffCockpit and is checked in LateUpdate, once the frame's movement is done.
 */
#include "pilot/mecha.h"
#include "core/gamelayers.h"

#include <glm/geometric.hpp>

#include "framework/soundmanager.h"
#include "framework/vhmanager.h"
#include "framework/vibrationmanager.h"
#include "hazards/blast.h"
#include "hazards/item.h"
#include "hazards/layers.h"
#include "levels/cam.h"
#include "levels/map.h"
#include "pilot/pilot_common.h"
#include "pilot/player.h"
#include "platform/anim/animator.h"
#include "platform/anim/particle_system.h"
#include "platform/data/json.h"
#include "platform/data/prefab.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/meshrenderer.h"
#include "platform/tween/tween.h"

namespace Varnholt {

using namespace platform;

namespace {

// The footstep shockwave: 0 to 40 ahead of the mecha; the hit's: 0 to 10 ahead. Both 12.5 to either side.
constexpr glm::vec3 kStepWaveCenter{0, 7.5f, 20}, kStepWaveSize{12.5f, 7.5f, 20};
constexpr glm::vec3 kHitWaveCenter{0, 7.5f, 5}, kHitWaveSize{12.5f, 7.5f, 5};

}  // namespace

void Mecha::Awake() {
    VHBehaviour::Awake();
    BindMethod("FootStep", [this] { FootStep(); });
    _flung.reserve(256);  // a shockwave over ten walls flings 160 pieces in one call
}

void Mecha::Start() {
    // A recovery cut short by the end of the last level left the two layers ignoring each other.
    HazardLayers::SetUp();
    Physics::IgnoreLayerCollision(kMechaLayer, kObstacleLayer, false);
    if (PLAYER && PLAYER->Speed) {
        // The effect rides on the mecha as its child, and its particle system is handed to PLAYER,
        // whose ChargeSpeed plays it. The local offset is set afterwards because Instantiate is
        // given the mecha's own position.
        GameObject* fx =
            Instantiate(PLAYER->Speed, transform()->position(), glm::quat(1, 0, 0, 0), transform());
        if (fx) {
            fx->transform()->SetLocalPosition({0, 5, -3});
            fx->transform()->SetLocalEulerAngles({0, 0, 0});
            PLAYER->EffectFx = fx->GetComponent<ParticleSystem>();
        }
    }
    animator = GetComponent<platform::Animator>();
    // Both halves show until the first SwitchMode, which turns _isButton from false to true and so
    // leaves only Button.
    if (Button) Button->SetActive(true);
    if (Control) Control->SetActive(true);
}

// ---- stations -------------------------------------------------------------------------------------------

void Mecha::Fly(bool speed) {
    if (PLAYER) PLAYER->StartFly(speed);
}

void Mecha::StopFly(bool /*isSwitch*/) {
    if (PLAYER) PLAYER->EndFly(false);
}

void Mecha::Boost() {
    if (PLAYER) PLAYER->BoostMode();
}

// Without isSwitch, PLAYER takes one boost off its count and recomputes the speed from what is
// left: ending one of two boosts leaves 4 times speedMap. With isSwitch the count stays as it is.
void Mecha::StopBoost(bool isSwitch) {
    if (PLAYER) PLAYER->StopBoost(isSwitch);
}

void Mecha::StopMoveR() {
    if (!animator) return;
    animator->SetBool("R", false);
    if (PLAYER && !PLAYER->boostModeActivate) animator->speed = 1;  // a boost keeps its speed
}

void Mecha::StopMoveL() {
    if (!animator) return;
    animator->SetBool("L", false);
    if (PLAYER && !PLAYER->boostModeActivate) animator->speed = 1;
}

void Mecha::SwitchMode() {
    PlayPilotSound("SelectSwitch", 1);
    _isButton = !_isButton;
    if (Button) Button->SetActive(_isButton);
    if (Control) Control->SetActive(!_isButton);
}

// While isCharacterPlay is false, PLAYER ignores the joystick and does not move the pilot. The
// trigger goes to the pilot's animator, not the mecha's.
void Mecha::SwitchPanelCharacter(bool isCharacter) {
    PlayPilotSound("SelectSwitch", 1);
    if (PLAYER) PLAYER->isCharacterPlay = isCharacter;
    if (PanelControl) PanelControl->SetActive(!isCharacter);
    if (PLAYER && PLAYER->animator()) PLAYER->animator()->SetTrigger(isCharacter ? "Action" : "Waiting");
}

// ---- footsteps and shockwaves ---------------------------------------------------------------------------

void Mecha::FootStep() {
    Map* map = CurrentMap();
    if (map && !map->PlatformBoss && IsPlaying()) {
        PlayPilotSound("BigFootstep", 1);
        if (CAM) CAM->CamShakeLight();
    }
    // The shockwave does not depend on the checks above, so it also works in a boss arena, where
    // the footstep sound and shake are left out.
    if (!shockwave) return;
    Transform* foot = _isRightFeet ? FootR.get() : FootL.get();
    // Feet alternate only on steps that send a shockwave, starting with the right one. The flag
    // flips even when the foot or the effect is missing, and the wave itself still goes out.
    _isRightFeet = !_isRightFeet;
    if (PLAYER && PLAYER->Shockwave && foot)
        Instantiate(PLAYER->Shockwave, foot->position() - glm::vec3(0, 2, 0), glm::quat(1, 0, 0, 0),
                    MapTransform());
    Shockwave(kStepWaveCenter, kStepWaveSize);
}

void Mecha::Shockwave(const glm::vec3& center, const glm::vec3& size) {
    std::vector<Collider*> found = Physics::OverlapBox(center, size, glm::quat(1, 0, 0, 0), kObstacleMask);
    glm::vec3 origin = transform()->position();
    for (Collider* c : found) BreakAndFling(c, origin);
}

// Only queues the object; the test waits for LateUpdate.
void Mecha::KeepOffCockpit(GameObject* thrown) {
    if (thrown) _flung.emplace_back(thrown);
}

void Mecha::LateUpdate() {
    if (_flung.empty()) return;
    // The column over the cockpit up to the camera (which stands above and behind it): what enters it
    // would cover the cockpit on screen. A flung body is shrinking away anyway; it goes at once.
    constexpr float kHalfX = 5.5f, kBottom = 6.f, kFront = 6.f, kBack = -40.f;
    glm::vec3 origin = transform()->position();
    // Survivors are packed to the front of the same vector. The write index never passes the entry
    // being read, so nothing unread is overwritten.
    size_t kept = 0;
    for (Ref<GameObject>& ref : _flung) {
        GameObject* go = ref.get();
        if (!go || !go->activeInHierarchy()) continue;
        glm::vec3 p = go->transform()->position() - origin;
        // Half the diagonal of the scale, the radius of a sphere around a unit cube at that scale.
        // At scale 1 it is about 0.87, so such a piece counts as over the cockpit when |x| is
        // under 6.37 and y is above 5.13, given a fitting z.
        float reach = 0.5f * glm::length(go->transform()->lossyScale());
        if (reach < 0.01f) continue;  // shrunk away
        bool over = std::abs(p.x) < kHalfX + reach && p.y + reach > kBottom && p.z - reach < kFront &&
                    p.z + reach > kBack;
        if (over) {
            // Only the renderers go off; the object stays active and keeps its physics. Once
            // hidden it needs no more watching, so it leaves the list.
            for (MeshRenderer* r : go->GetComponentsInChildren<MeshRenderer>()) r->SetEnabled(false);
            continue;
        }
        _flung[kept++] = ref;
    }
    _flung.resize(kept);
}

void Mecha::SetColor(const Color& color) {
    if (!meshRenderer) return;
    auto& mats = meshRenderer->materials;
    int n = int(mats.size());
    float h, s, v;
    Color::RGBToHSV(color, h, s, v);
    for (int index = n - 1; index >= 0; --index) {
        float k = float(n - index);
        // Shades the materials as a ramp. With four of them and v = 0.8, the last gets 0.7 and the
        // first 0.4. A colour with v of 0.2 or less would give nearly equal shades that way, so it
        // uses a fixed ramp instead, from 0.075 on the last to 0.3 on the first. An empty list
        // never reaches the division.
        float value = v > 0.2f ? v * (1 - 0.5f * k / float(n)) : 0.3f * k / float(n);
        mats[size_t(index)].color = Color::HSVToRGB(h, s, value, 1);
    }
}

void Mecha::ChargeSpeed() {
    Map* map = CurrentMap();
    if (PLAYER) PLAYER->speedMecha = 50;
    charge = true;
    // Relative to the current speed: 1 becomes 5 on a plain map, and -1 becomes -5 in a chase,
    // where the walk plays backwards. ChargeSpeedEnd sets a fixed 1 or -1 rather than undoing this
    // step.
    if (animator) animator->speed = animator->speed + (map && map->chase ? -4.f : 4.f);
}

void Mecha::ChargeSpeedEnd() {
    Map* map = CurrentMap();
    if (PLAYER && PLAYER->mecha()) PLAYER->mecha()->charge = false;
    if (animator) animator->speed = map && map->chase ? -1.f : 1.f;
    if (!PLAYER) return;
    if (map) PLAYER->speedMecha = map->speedMecha;
    if (PLAYER->EffectFx) PLAYER->EffectFx->Stop();
    // Must come after the resets above, since ResumeBoost overwrites both speeds when a boost is
    // still held: with one, speedMap times 4 and an animator speed of 4.
    if (PLAYER->boostModeActivate) PLAYER->ResumeBoost();  // this charge added no boost to take back
}

// ---- impacts --------------------------------------------------------------------------------------------

void Mecha::OnCollisionEnter(const Collision& collision) {
    GameObject* other = collision.gameObject;
    if (other && other->CompareTag(GameTags::kObstacles)) ImpactDamage();
}

void Mecha::OnTriggerEnter(Collider* other) {
    GameObject* go = other->gameObject();
    // A second collider of the mecha meeting the same pickup in the same step finds it hidden already.
    if (go->CompareTag(GameTags::kItem) && go->activeInHierarchy()) {
        go->SetActive(false);
        if (PLAYER && PLAYER->Pickup)
            Instantiate(PLAYER->Pickup, other->transform()->position(), glm::quat(1, 0, 0, 0),
                        MapTransform());
        Item* item = go->GetComponent<Item>();
        if (item && PLAYER) PLAYER->onItemGained.Invoke(item->itemType);
    }
    if (go->CompareTag(GameTags::kAttack)) ImpactDamage();
}

BoxCollider* Mecha::FindBoxCollider() const {
    // The mecha's own box wins over a child's. The result may be null, so callers check it.
    if (auto* own = GetComponent<BoxCollider>()) return own;
    return GetComponentInChildren<BoxCollider>(true);
}

// Reads back the "Fly" flag that PLAYER's StartFly sets and EndFly clears; without an animator the
// answer is false.
bool Mecha::IsFlying() const {
    return animator && animator->GetBool("Fly");
}

void Mecha::ImpactDamage() {
    if (VHMANAGER && VHMANAGER->vibrationManager) VHMANAGER->vibrationManager->HeavyImpact(0.03f, "");
    if (!IsPlaying()) return;
    // The order of these cases is the rule: invincibility or a charge costs nothing and breaks
    // what is ahead, then a shield absorbs the hit, then a life, and only then is the mecha
    // destroyed.
    if (invincible || charge) {
        Shockwave(kHitWaveCenter, kHitWaveSize);
        return;
    }
    // The flag stays true until EndRecovery, so further hits during the recovery also land here
    // and cost no life.
    if (shield) {
        ShockObstacle();
        if (PLAYER && PLAYER->LoseShield && ShieldObject)
            Instantiate(PLAYER->LoseShield, ShieldObject->transform()->position(), glm::quat(1, 0, 0, 0),
                        MapTransform());
        if (ShieldObject) ShieldObject->SetActive(false);
        PlayPilotSound("ShieldExplode", 1);
        return;
    }
    // _life drops only in EndRecovery, so repeated hits within the two seconds still see 2 and
    // cost one life together. After that it is 1, and the next unprotected hit destroys the mecha.
    if (_life >= 2) {
        ShockObstacle();
        PlayPilotSound("CrashMachine", 0.5f);
        if (Smoke) Smoke->SetActive(true);
        if (PLAYER) {
            // Outside a boss arena this pushes the map back at 60 per second for 0.2 s, about 12
            // units, which takes the mecha off the obstacle.
            PLAYER->GetHitWall();
            if (PLAYER->animator()) PLAYER->animator()->SetTrigger("Stumble");
        }
        return;
    }
    if (PLAYER && PLAYER->animator()) PLAYER->animator()->SetTrigger("Fall");
    if (BoxCollider* box = FindBoxCollider()) box->SetEnabled(false);
    // Drops any boost or chase speed first, so that the "Die" clip plays forwards at normal pace.
    if (animator) animator->speed = 1;
    if (auto* sm = Sound()) sm->PauseEffect("Flyloop");
    if (animator) animator->SetTrigger("Die");
    PlayPilotSound("CrashMachine", 0.5f);
    if (PLAYER) PLAYER->Lose();
}

void Mecha::ShockObstacle() {
    // One recovery at a time: a hit one second into it neither restarts the timer nor sends
    // another wave.
    if (_getHit) return;
    _getHit = true;
    Physics::IgnoreLayerCollision(kMechaLayer, kObstacleLayer, true);
    // Remembered so that EndRecovery switches on the same box that was switched off here.
    _recoveryCollider = FindBoxCollider();
    if (_recoveryCollider) _recoveryCollider->SetEnabled(false);
    if (CAM) CAM->CamShakeHeavy();
    InvokeCallback(kRecoveryTime, [this] { EndRecovery(); });
    Shockwave(kHitWaveCenter, kHitWaveSize);
}

void Mecha::EndRecovery() {
    if (!IsPlaying()) return;  // collider, flag and layers stay as they are
    Physics::IgnoreLayerCollision(kMechaLayer, kObstacleLayer, false);
    if (_recoveryCollider) _recoveryCollider->SetEnabled(true);
    // The hit is paid for here, by the shield if there is one, otherwise by a life. Starting with
    // a shield and 2 lives, the first recovery ends with no shield and 2 lives, the second with 1.
    if (shield)
        shield = false;
    else
        --_life;
    _getHit = false;
}

void Mecha::DumpState(Json& dump) const {
    dump["mecha"] = {{"life", life()},   {"recovering", getHit()}, {"invincible", invincible},
                     {"shield", shield}, {"shockwave", shockwave}, {"charge", charge}};
}

}  // namespace Varnholt

PLATFORM_REGISTER_COMPONENT(Varnholt::Mecha) {
    using M = Varnholt::Mecha;
    // The strings are the names under which the fields are exposed, so renaming one breaks
    // whatever refers to it. The animator is absent because Start fetches it; life and getHit are
    // read-only because only the hit and recovery code changes them.
    type.Field("MechaCanvas", &M::MechaCanvas)
        .Field("Button", &M::Button)
        .Field("Control", &M::Control)
        .Field("ShieldObject", &M::ShieldObject)
        .Field("Activator", &M::Activator)
        .Field("PanelControl", &M::PanelControl)
        .Field("Smoke", &M::Smoke)
        .Field("Departure", &M::Departure)
        .Field("FootL", &M::FootL)
        .Field("FootR", &M::FootR)
        .Field("meshRenderer", &M::meshRenderer)
        .Field("sideSpeed", &M::sideSpeed)
        .Field("invincible", &M::invincible)
        .Field("shield", &M::shield)
        .Field("shockwave", &M::shockwave)
        .Field("charge", &M::charge)
        .ReadOnly("life", &M::life)
        .ReadOnly("getHit", &M::getHit);
}
