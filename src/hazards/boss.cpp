#include "hazards/boss.h"
#include "core/gamelayers.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "hazards/target.h"
#include "levels/cam.h"
#include "levels/game_reads.h"
#include "platform/core/mathutil.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/data/prefab.h"
#include "platform/data/registry.h"
#include "platform/tween/tween.h"

namespace Varnholt {

using namespace platform;

namespace {

constexpr glm::quat kNoRotation(1, 0, 0, 0);

// A boss sound: full volume, a pitch drawn from 0.8 to 1.2.
void BossSound(const std::string& song, float volume = 1) {
    // The pitch is redrawn on each call, so repeats of one sound differ slightly.
    if (auto* sm = Sound()) sm->PlayEffect(song, volume, Random::Range(0.8f, 1.2f), std::string(), 0.03f);
}

}  // namespace

// ---- Boss -----------------------------------------------------------------------------------------------

void Boss::Awake() {
    VHBehaviour::Awake();
    BindMethod("ExplosionFinal", [this] { ExplosionFinal(); });
    BindMethod("BarRedDecrease", [this] { BarRedDecrease(); });
}

void Boss::Start() {
    _anim = GetComponentInChildren<Animator>(true);
    Map* map = CurrentMap();
    // Without this flag, which is set once here, a boss on a chase map would slide forward without
    // its walk animation.
    if (_anim && map && map->chase) _anim->SetBool("Walk", true);
}

void Boss::Move(float dt) {
    Map* map = CurrentMap();
    Transform* t = transform();
    // The boss keeps turning to face the mecha, in a chase too: walking along a heading that a lever had
    // turned (the levers turn the arena), it walked off the road for good, out of every weapon's reach, and
    // the level could be neither won nor lost.
    AHazardTarget* m = AHazardTarget::Current();
    glm::vec3 target = m ? m->transform()->position() : glm::vec3(0);
    bool chase = map && map->chase;
    glm::vec3 toward = target - t->position();
    toward.y = 0;
    glm::vec3 dir = chase && glm::length(toward) > 0.01f ? toward : target - 180.f * glm::vec3(0, 0, 1);
    glm::quat look = LookRotation(dir, {0, 1, 0});
    t->SetRotation(glm::slerp(t->rotation(), look, std::min(dt, 1.f)));
    if (chase) t->SetPosition(t->position() + t->forward() * (kChaseSpeed * dt));
}

void Boss::Update() {
    // The life bar belongs to the fight: behind the home, win and lose menus it would sit across their
    // titles and buttons.
    if (rectHP && rectHP->gameObject()->activeSelf() != IsPlaying())
        rectHP->gameObject()->SetActive(IsPlaying());
    // Outside play the boss neither moves, attacks nor adds death explosions; the bar's visibility
    // is settled above so that it still follows the game state.
    if (!IsPlaying()) return;
    float now = Time::time();
    Move(Time::deltaTime());
    if (isDead) {
        // At most one explosion per frame, and at least 0.1 s between two. LostLife sets
        // TimeExplosion at death, so the first one comes just after the killing hit.
        if (now > TimeExplosion + 0.1f) {
            TimeExplosion = now;
            BossSound("Explosion", 0.2f);
            if (Explosion) {
                float x = Random::Range(-3.f, 3.f), y = Random::Range(0.f, 20.f),
                      z = Random::Range(-3.f, 3.f);
                Instantiate(Explosion, transform()->position() + glm::vec3(x, y, z), kNoRotation,
                            MapTransform());
            }
        }
        return;  // a dying boss neither attacks nor moves its red bar
    }
    // The rhythm starts on the first frame of play, however early in the game's clock that is.
    if (Timeattack == -1 || now > Timeattack + delayAttack) {
        if (Timeattack == -1) {
            // Back-dates the last attack so the ordinary test fires early: with delayAttack 4 and
            // play starting at 10, this stores 8, and the first attack comes once the clock passes
            // 12.
            Timeattack = now - delayAttack + 2;  // the first attack comes 2 s after play starts
        } else {
            // The empty check guards the index, which runs from 0 to size - 1. With no triggers
            // the rhythm still restarts below.
            if (!attackType.empty() && _anim)
                _anim->SetTrigger(attackType[size_t(Random::Range(0, int(attackType.size())))]);
            Timeattack = now;
        }
    }
    if (isDecrease && now > TimerDecrease + 1) BarRedDecrease();
}

void Boss::BarRedDecrease() {
    if (!BarRed || !BarBlue) return;
    // The goal is the blue bar's fill at the moment of the call; a later hit needs another call to
    // bring the red bar down further.
    Tween::FillAmount(BarRed.get(), BarBlue->fillAmount(), 0.5f);
}

void Boss::OnTriggerEnter(Collider* other) {
    GameObject* go = other->gameObject();
    if (!go->CompareTag(GameTags::kDestroyer)) return;
    BossSound("Hit" + std::to_string(Random::Range(1, 4)));
    Tween::ShakePosition(transform(), 0.1f, 0.2f, 50, 90, false, true, ShakeRandomness::Full);
    if (Hit) Instantiate(Hit, other->transform()->position(), kNoRotation, MapTransform());
    LostLife(kContactDamage);
}

void Boss::LostLife(float value) {
    // The isDead test also keeps the death sequence below from being scheduled twice.
    if (!IsPlaying() || isDead) return;
    life = std::max(0.f, life - value);  // a skip takes far more than there is; the bar shows none left
    if (rectHP) Tween::ShakeAnchorPos(rectHP.get(), 0.1f, 30.f, 10, 90, false, true, ShakeRandomness::Full);
    // The fill is measured against a fixed 100: one contact takes life from 100 to 97.5 and the
    // bar to 0.975. From 100, it takes 40 such hits to kill.
    if (BarBlue) BarBlue->SetFillAmount(life / 100);
    isDecrease = true;
    TimerDecrease = Time::time();
    if (life > 0) return;
    if (_anim) _anim->SetTrigger("Dead");
    isDead = true;
    TimeExplosion = Time::time();
    // The boss stays active during this delay, because its own Update produces the death
    // explosions.
    InvokeCallback(kFinalDelay, [this] { ExplosionFinal(); });
}

void Boss::ExplosionFinal() {
    if (CAM) CAM->CamShakeHard();
    if (Explosion) {
        GameObject* big =
            Instantiate(Explosion, transform()->position() + glm::vec3(0, 5, 0), kNoRotation, MapTransform());
        // The same template as the small death explosions, enlarged to a scale of 14 for the last
        // one.
        if (big) big->transform()->SetLocalScale(glm::vec3(14));
    }
    if (auto* sm = Sound()) sm->PlayEffect("ChargeShot", 1, std::string(), 0.03f);
    if (GAME) GAME->Win(kWinDelay);
    // The boss is hidden rather than destroyed, after the explosion has been placed from its
    // position and the win requested.
    gameObject()->SetActive(false);
}

// ---- BossEvent ------------------------------------------------------------------------------------------

void BossEvent::Awake() {
    // The bound strings must match the names the animation clips use; renaming a method is
    // harmless, renaming its string is not.
    VHBehaviour::Awake();
    BindMethod("ParticlePlay", [this] { ParticlePlay(); });
    BindMethod("SoundMonsterBoss1", [this] { SoundMonsterBoss1(); });
    BindMethod("SoundMonsterBoss2", [this] { SoundMonsterBoss2(); });
    BindMethod("SoundMonsterBoss3", [this] { SoundMonsterBoss3(); });
    BindMethod("SoundMonsterBoss3bis", [this] { SoundMonsterBoss3bis(); });
    BindMethod("EarthquakeEvent", [this] { EarthquakeEvent(); });
}

void BossEvent::ParticlePlay() {
    for (auto& p : particlePlay)
        if (p) p->Play();
}

void BossEvent::SoundMonsterBoss1() {
    if (CAM) CAM->CamShake(kShakeTime, kShakeAmount);
    BossSound("Boost");
}

void BossEvent::SoundMonsterBoss2() {
    if (CAM) CAM->CamShake(kShakeTime, kShakeAmount);
    BossSound("ChargeShot");
    BossSound("WallBreak");
}

void BossEvent::SoundMonsterBoss3() {
    if (CAM) CAM->CamShake(kShakeTime, kShakeAmount);
    BossSound("Boost");
}

void BossEvent::SoundMonsterBoss3bis() {
    if (CAM) CAM->CamShake(kShakeTime, kShakeAmount);
    BossSound("WallBreak");
    BossSound("ChargeShot");
    // This handler already starts the rings, so a clip that also calls EarthquakeEvent gets two
    // sets.
    EarthquakeEvent();
}

// Places eight pieces in a circle around the model, 45 degrees apart. The centre is read on each
// call, so later rings follow a boss that has moved.
void BossEvent::Ring(int n) {
    if (!Earthquake) return;
    glm::vec3 at = transform()->position() + glm::vec3(0, 3, 0);
    for (int i = 0; i < kPieces; ++i) {
        glm::quat turn(glm::radians(glm::vec3(0, 45.f * float(i), 0)));
        GameObject* piece = Instantiate(Earthquake, at, turn, nullptr);
        if (!piece) continue;
        Transform* t = piece->transform();
        // Each piece is created at the centre, already turned, then pushed along its own forward:
        // 6 units for ring 1, 36 for ring 6.
        t->SetPosition(t->position() + t->forward() * (kRingStep * float(n)));
        // The pieces have no parent, so this timed destruction is what removes them.
        Destroy(piece, kPieceLife);
    }
}

void BossEvent::EarthquakeEvent() {
    // Rings every 0.3 s from the model outwards; only the sixth one reaches the mecha, and only on the
    // ground.
    Ring(1);
    for (int n = 2; n <= kRings; ++n) {
        CallLater(kRingDelay * float(n - 1), [this, n] {
            Ring(n);
            if (n != kRings) return;
            AHazardTarget* m = AHazardTarget::Current();
            if (m && !(m->IsFlying())) m->ImpactDamage();
        });
    }
}

}  // namespace Varnholt

// Tuning values and scene references are registered as fields; the state that Update and LostLife
// advance is registered read-only.
PLATFORM_REGISTER_COMPONENT(Varnholt::Boss) {
    using B = Varnholt::Boss;
    type.Field("Explosion", &B::Explosion)
        .Field("Hit", &B::Hit)
        .Field("rectHP", &B::rectHP)
        .Field("BarBlue", &B::BarBlue)
        .Field("BarRed", &B::BarRed)
        .Field("TriggerAttack", &B::TriggerAttack)
        .Field("life", &B::life)
        .Field("attackType", &B::attackType)
        .Field("delayAttack", &B::delayAttack)
        .ReadOnly("Timeattack", &B::Timeattack)
        .ReadOnly("TimerDecrease", &B::TimerDecrease)
        .ReadOnly("isDecrease", &B::isDecrease)
        .ReadOnly("isDead", &B::isDead);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::BossEvent) {
    type.Field("particlePlay", &Varnholt::BossEvent::particlePlay)
        .Field("Earthquake", &Varnholt::BossEvent::Earthquake);
}
