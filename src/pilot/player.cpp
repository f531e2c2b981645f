#include "pilot/player.h"
#include "pilot/pilot_common.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "ads/adsmanager.h"
#include "framework/soundmanager.h"
#include "framework/vhmanager.h"
#include "hazards/blast.h"
#include "hazards/boss.h"
#include "hazards/pieces.h"
#include "hazards/rocks.h"
#include "levels/cam.h"
#include "levels/map.h"
#include "levels/skill.h"
#include "pilot/activator.h"
#include "pilot/cockpitbounds.h"
#include "pilot/mecha.h"
#include "platform/anim/animator.h"
#include "platform/anim/particle_system.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/data/json.h"
#include "platform/data/prefab.h"
#include "platform/data/registry.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/meshrenderer.h"
#include "platform/tween/tween.h"

namespace Varnholt {

using namespace platform;
using GameUtils::VHManager;

namespace {

// Where bombs look for targets: 0 to 50 ahead of the mecha, 12.5 to either side, up to 15 high.
constexpr glm::vec3 kTargetCenter{0, 7.5f, 20};
// A ram stops with the boss's body this far ahead of the mecha's centre: into the mecha's front, over the
// drill's volume at rest. The mecha steps back after it at this speed.
constexpr float kRamFront = 1.4f;
constexpr float kRamReturnSpeed = 30;
constexpr glm::vec3 kTargetHalfExtents{12.5f, 7.5f, 30};
constexpr int kObstacleMask = 1 << GameLayers::kObstacles;

}  // namespace

// ---- Character ------------------------------------------------------------------------------------------

void Character::Awake() {
    VHBehaviour::Awake();
    BindMethod("FootstepCharacter", [this] { FootstepCharacter(); });
}

SkinnedMeshRenderer* Character::skin() const {
    return GetComponentInChildren<SkinnedMeshRenderer>();
}

void Character::SetColor(const Color& color) {
    SkinnedMeshRenderer* r = skin();
    if (!r) return;
    for (Material& m : r->materials)
        if (m.name.find("SkinCharacter") != std::string::npos) m.color = color;
}

void Character::SetOtherAlpha(float alpha) {
    SkinnedMeshRenderer* r = skin();
    if (!r) return;
    for (Material& m : r->materials)
        if (m.name.find("SkinCharacter") == std::string::npos) m.color.a = alpha;
}

void Character::FootstepCharacter() {
    if (!IsPlaying()) return;
    PlayPilotSound("Footstep_Metal" + std::to_string(Random::Range(1, 5)), 0.5f);
}

// ---- Player: set-up -------------------------------------------------------------------------------------

void Player::Awake() {
    VHBehaviour::Awake();
    PieceSpawner::smallPiece = smallPiece;
    // A map copy's start creates its mecha under the registry's pilot and sets the pilot up.
    _mapListener = Map::onStarted.AddListener([ref = Ref<Player>(this)](Map* map) {
        if (!ref || VHBehaviour::PLAYER.get() != ref.get()) return;
        if (Mecha* old = ref->mecha()) DestroyImmediate(old->gameObject());
        if (map->mecha) Instantiate(map->mecha, ref->transform());
        ref->SetCharacter();
    });
    _winZoneListener = WinZone::onReached.AddListener([ref = Ref<Player>(this)] {
        if (!ref || VHBehaviour::PLAYER.get() != ref.get()) return;
        if (Mecha* m = ref->mecha(); m && m->animator) m->animator->SetTrigger("End");
    });
    if (character) {
        if (SkinnedMeshRenderer* r = character->skin(); r && !r->materials.empty())
            baseColor = r->materials.front().color;
    }
}

void Player::OnDestroy() {
    Map::onStarted.RemoveListener(_mapListener);
    WinZone::onReached.RemoveListener(_winZoneListener);
    VHBehaviour::OnDestroy();
}

void Player::SetCharacter() {
    _boostersActivated = 0;
    canMove = false;
    if (character) {
        character->SetColor(baseColor);
        // Bombs still carried from the last level go with it (the new level's counter starts at 0).
        for (Varnholt::Bomb* b : character->GetComponentsInChildren<Varnholt::Bomb>(true))
            Destroy(b->gameObject());
    }
    if (Map* map = CurrentMap()) speedMecha = speedMap = map->speedMecha;
    _mecha = GetComponentInChildren<Mecha>();
    AHazardTarget::SetCurrent(_mecha.get());
    _bounds = _mecha ? _mecha->GetComponentInChildren<CockpitBounds>() : nullptr;
    if (_mecha && _hasSkinColors) _mecha->SetColor(mechaColor);
    if (_mecha && _mecha->Departure && character) {
        Transform* body = character->transform();
        body->SetParent(_mecha->Departure.get(), true);
    }
    ReferenceCharacter();
    // Every level starts with the pilot standing on the departure point, however the last one ended
    // (fallen after a crash, pushed about, thrown out).
    PutOnDeparture();
    if (_mecha && _mecha->MechaCanvas) _mecha->MechaCanvas->SetActive(false);
    speed = _speedBase = 5 * (1 + Skill::Earned(Skill::Effect::FasterPilot));
    SetMove();
}

void Player::ReferenceCharacter() {
    _rbCharacter = character ? character->GetComponent<Rigidbody>() : nullptr;
    _animator = character ? character->GetComponent<Animator>() : nullptr;
    if (_animator) {
        _animator->Rebind();
        _animator->speed = 1;
    }
}

void Player::PutOnDeparture() {
    if (!character) return;
    Transform* body = character->transform();
    if (_mecha && _mecha->Departure) {
        body->SetPosition(_mecha->Departure->position());
        body->SetRotation(_mecha->Departure->rotation());
    }
    if (_rbCharacter) {
        _rbCharacter->SetVelocity({0, 0, 0});
        _rbCharacter->SetAngularVelocity({0, 0, 0});
    }
    // Nothing of the last run goes on: a finger that was down when the last level ended is let go.
    _pan = {0, 0};
    _coast = 0;
    if (_animator) _animator->SetBool("Run", false);
}

void Player::SetMove() {
    UiJoystick* joystick = _handedJoystick.get();
    if (!joystick || _joystick == joystick) return;
    if (_joystick) _joystick->onMove.RemoveListener(_joystickListener);
    _joystick = joystick;
    _joystickListener =
        joystick->onMove.AddListener([ref = Ref<Player>(this)](glm::vec2 v, UiJoystick::e_Action a) {
            if (ref) ref->OnJoystick(v, a);
        });
}

void Player::StartPlay() {
    canMove = true;
    isCharacterPlay = true;
    if (_mecha && _mecha->animator) _mecha->animator->SetBool("Walk", true);
    _pan = {0, 0};
}

void Player::Typing() {
    if (_animator) _animator->SetBool("Typing", true);
}

void Player::StopTyping() {
    if (_animator) _animator->SetBool("Typing", false);
}

// ---- Player: running ------------------------------------------------------------------------------------

void Player::OnJoystick(glm::vec2 v, UiJoystick::e_Action a) {
    if (!IsPlaying() || !isCharacterPlay) return;
    switch (a) {
        case UiJoystick::e_Action::BEGAN:
            if (_mecha && _animator) _animator->SetBool("Run", true);
            break;
        case UiJoystick::e_Action::EXECUTING:
            if (canMove) Rotate(v);
            break;
        case UiJoystick::e_Action::ENDED:
            Stop();
            break;
    }
}

void Player::Rotate(glm::vec2 v) {
    if (!character || !IsPlaying()) return;
    _pan = {std::clamp(v.x, -1.f, 1.f), std::clamp(v.y, -1.f, 1.f)};
    _coast = 0;                        // the finger has the pilot again
    if (v.x == 0 && v.y == 0) return;  // no direction: the facing stays
    Transform* body = character->transform();
    body->LookAt(body->position() + glm::vec3(v.x, 0, v.y), {0, 1, 0});
}

// A release does not stop the pilot dead: it runs on along its facing and eases to a stop within
// kStopDistance at full speed (less when slower), as a thumb lifted on a pad expects.
void Player::Stop() {
    if (!_mecha) return;
    if (_animator) _animator->SetBool("Run", false);
    float pace = std::max(std::abs(_pan.x), std::abs(_pan.y));
    _coast = speed * pace;
    float full = std::max(speed, 0.01f);
    _coastDecel = full * full / (2 * kStopDistance);
    _pan = {0, 0};
    if (_rbCharacter) {
        _rbCharacter->SetVelocity({0, 0, 0});
        _rbCharacter->SetAngularVelocity({0, 0, 0});
    }
}

void Player::FixedUpdate() {
    if (!_mecha) return;
    // A pilot outside the cockpit (pushed out, fallen through) is back on its departure point at once,
    // in any state: a cockpit is never left empty.
    bool putBack = character && _bounds && !_bounds->Holds(character->transform()->position());
    if (putBack) PutOnDeparture();
    if (VHMANAGER && VHMANAGER->adsManager && VHMANAGER->adsManager->IsInterstitialOrRewardedVisible())
        return;
    if (!IsPlaying()) return;
    float dt = Time::fixedDeltaTime();
    if (isCharacterPlay && _rbCharacter && character && !putBack) {
        Transform* body = character->transform();
        float pace = std::max(std::abs(_pan.x), std::abs(_pan.y));
        float step = speed * dt * pace;
        if (pace == 0 && _coast > 0) {
            float next = std::max(0.f, _coast - _coastDecel * dt);
            step = 0.5f * (_coast + next) * dt;
            _coast = next;
        }
        glm::vec3 target = body->position() + body->forward() * step;
        // The physics move is a teleport: it would climb or cross a wall at a run; the cockpit's bounds
        // stop the run at the walls instead.
        if (_bounds) target = _bounds->ClampWalk(target);
        _rbCharacter->MovePosition(target);
    }
    LightPads();
    Map* map = CurrentMap();
    if (!map) return;
    if (map->PlatformBoss)
        MoveBossArena(map, dt);
    else if (GetHit)
        map->transform()->Translate({0, 0, 60 * dt}, Space::World);
    else
        map->transform()->Translate({0, 0, -speedMecha * dt}, Space::World);
}

glm::vec2 Player::FeetScreen() const {
    Camera* cam = ViewCamera();
    if (!cam || !character) return {0, 0};
    glm::vec3 s = cam->WorldToScreenPoint(character->transform()->position());
    return {s.x, s.y};
}

void Player::LightPads() {
    if (!_mecha || !_mecha->Activator || !character) return;
    std::vector<Activator*> stations;
    for (Transform* t : _mecha->Activator->transform()->children())
        if (auto* a = t->gameObject()->GetComponent<Activator>(); a && t->gameObject()->activeInHierarchy())
            stations.push_back(a);
    // The pad ahead: the nearest whose disc the line along the facing meets, while the pilot runs.
    Activator* aimed = nullptr;
    bool running = isCharacterPlay && (_pan != glm::vec2(0) || _coast > 0);
    if (running) {
        Transform* body = character->transform();
        glm::vec3 p = body->position(), f = body->forward();
        glm::vec2 from{p.x, p.z}, dir = glm::normalize(glm::vec2{f.x, f.z} + glm::vec2(1e-6f, 0));
        float best = 1e9f;
        for (Activator* a : stations) {
            glm::vec3 c = a->PadCenter();
            glm::vec2 to = glm::vec2{c.x, c.z} - from;
            float along = glm::dot(to, dir);
            float aside = std::abs(to.x * dir.y - to.y * dir.x);
            if (along > 0 && aside < a->PadRadius() + 0.25f && along < best && !a->activate()) {
                best = along;
                aimed = a;
            }
        }
    }
    _aimed = aimed;
    for (Activator* a : stations) a->LightPad(a->activate() ? 0.6f : a == aimed ? 0.3f : 0.f);
}

// A charge at a boss is a ram: the arena comes at the charge's speed only until the front of the boss's
// body reaches into the mecha's front, where the drill rests (a "Destroyer" contact, one hit), and the mecha
// bounces back to where its own speed would have kept it, to ram again while the charge lasts. Charging on
// would carry the boss behind the mecha, out of reach of every weapon for the rest of the level.
// In a chase the mecha backs away from the boss, faster while it flies; it never gets farther from the boss
// than the boss started, or a pilot who flew long enough would leave the boss out of the gun's range for
// good.
void Player::MoveBossArena(Map* map, float dt) {
    Boss* boss = map->GetComponentInChildren<Boss>();
    if (_ramMap.get() != map) {
        _ramMap = map;
        _ramDebt = 0;
        _ramBounce = false;
        _chaseLeash = boss ? boss->transform()->position().z : 0;
    }
    float own = -map->speedMecha * dt;  // the map's own step along world z
    float step = -speedMecha * dt;
    bool charging = _mecha && _mecha->charge;
    if (charging && !_ramBounce) {
        auto* body = boss ? boss->GetComponent<Collider>() : nullptr;
        float room = body ? kRamFront - body->bounds().min().z : -1e9f;
        if (step < 0 && step <= room) {
            step = std::min(0.f, room);
            _ramBounce = true;
        }
    } else if (_ramDebt > 0) {
        step = own + std::min(_ramDebt, kRamReturnSpeed * dt);
    }
    if (map->chase && boss) {
        if (step > 0) step = std::min(step, std::max(0.f, _chaseLeash - boss->transform()->position().z));
        // A boss that has caught up shoves the mecha along instead of walking through it (past the mecha
        // it would walk off out of every weapon's reach).
        if (auto* body = boss->GetComponent<Collider>())
            step = std::max(step, kRamFront - body->bounds().min().z);
    }
    _ramDebt = std::max(0.f, _ramDebt + own - step);
    if (_ramDebt <= 0) _ramBounce = false;
    map->transform()->Translate({0, 0, step}, Space::World);
}

// ---- Player: travel speed -------------------------------------------------------------------------------

void Player::SetMechaAnimatorSpeed(float s) {
    if (_mecha && _mecha->animator) _mecha->animator->speed = s;
}

void Player::BoostMode() {
    ++_boostersActivated;
    boostModeActivate = true;
    speedMecha = speedMap * 4 * float(_boostersActivated);
    SetMechaAnimatorSpeed(4 * float(_boostersActivated));
}

void Player::StopBoost(bool isSwitch) {
    // Ending a station that never started (the walk/panel toggle ends them all) must not owe a boost.
    if (!isSwitch) _boostersActivated = std::max(0, _boostersActivated - 1);
    int b = _boostersActivated;
    if (b < 1 && !_isFlyActivated) boostModeActivate = false;
    if (b >= 1)
        speedMecha = speedMap * 4 * float(b);
    else if (_isFlyActivated)
        speedMecha = speedMap * 2.5f;
    else
        speedMecha = speedMap;
    SetMechaAnimatorSpeed(b >= 1 ? 4 * float(b) : 1);
}

void Player::StartFly(bool withSpeed) {
    if (Map* map = CurrentMap()) {
        Transform* t = map->transform();
        Tween::KillTweensOf(t, false);
        glm::vec3 p = t->position();
        Tween::Move(t, {p.x, -7, p.z}, 1.f);
    }
    _isFlyActivated = true;
    if (_mecha && _mecha->animator) _mecha->animator->SetBool("Fly", true);
    if (withSpeed) {
        int b = _boostersActivated;
        speedMecha = b >= 1 ? speedMap * 4 * float(b) : speedMap * 2.5f;
    }
}

void Player::EndFly(bool /*isSwitch*/) {
    if (Map* map = CurrentMap()) {
        Transform* t = map->transform();
        Tween::KillTweensOf(t, false);
        glm::vec3 p = t->position();
        Tween::Move(t, {p.x, 0, p.z}, 0.5f);
    }
    _isFlyActivated = false;
    if (_mecha && _mecha->animator) _mecha->animator->SetBool("Fly", false);
    int b = _boostersActivated;
    speedMecha = b >= 1 ? speedMap * 4 * float(b) : speedMap;
    if (b >= 1 && _animator) _animator->speed = 4 * float(b);
}

void Player::ChargeSpeed(float time) {
    if (EffectFx) EffectFx->Play();
    PlayPilotSound("ChargeShot", 1);
    PlayPilotSound("Boost", 0.5f);
    if (PLAYER && PLAYER->_mecha) PLAYER->_mecha->charge = true;
    if (_mecha && _mecha->animator) _mecha->animator->speed = _mecha->animator->speed + 4;
    ++_boostersActivated;
    speedMecha = 50;
    if (time > 0) InvokeCallback(time, [this] { ChargeSpeedEnd(); });
}

void Player::ChargeSpeedEnd() {
    if (_mecha) _mecha->charge = false;
    SetMechaAnimatorSpeed(1);
    if (Map* map = CurrentMap()) speedMecha = map->speedMecha;
    if (EffectFx) EffectFx->Stop();
    _boostersActivated = std::max(0, _boostersActivated - 1);
    // Back to the boosts still held, without counting one more: re-entering boost mode here would leave
    // the count one above the stations held, and that boost would never end.
    if (boostModeActivate) ResumeBoost();
}

void Player::ResumeBoost() {
    if (_boostersActivated >= 1) {
        speedMecha = speedMap * 4 * float(_boostersActivated);
        SetMechaAnimatorSpeed(4 * float(_boostersActivated));
    } else if (!_isFlyActivated) {
        boostModeActivate = false;
    }
}

// ---- Player: bombs, hits, colours -----------------------------------------------------------------------

void Player::Target() {
    Ref<Collider> chosen;
    std::vector<Collider*> found =
        Physics::OverlapBox(kTargetCenter, kTargetHalfExtents, glm::quat(1, 0, 0, 0), kObstacleMask);
    if (!found.empty()) {
        glm::vec3 from = _mecha ? _mecha->transform()->position() : glm::vec3(0);
        float best = 10000;
        for (Collider* c : found) {
            float d = glm::distance(c->transform()->position(), from);
            if (d < best) {  // a tie keeps the earlier one
                best = d;
                chosen = c;
            }
        }
        PlayPilotSound("ShootingBalls", 0.5f);
    }
    if (!Bomb || !character || !character->HandRight) return;
    Transform* hand = character->HandRight->transform();
    GameObject* bomb = Instantiate(Bomb, hand->position(), glm::quat(1, 0, 0, 0), hand);
    if (!bomb) return;
    InvokeCallback(0.3f, [this, bombRef = Ref<GameObject>(bomb), chosen] {
        if (!bombRef) return;
        PlayPilotSound("Launch", 1);
        Map* map = CurrentMap();
        if (map) bombRef->transform()->SetParent(map->transform(), true);
        glm::vec3 goal;
        if (chosen)
            goal = chosen->transform()->position();
        else
            goal = (_mecha ? _mecha->transform()->position() : glm::vec3(0)) + glm::vec3(0, 0, 35);
        Tween::Jump(bombRef->transform(), goal, 12, 1, 1.25f).SetEase(Ease::Linear).OnComplete([bombRef] {
            if (!bombRef || !bombRef->activeSelf()) return;  // it went off on contact already
            if (PLAYER) PLAYER->ExplosionFx(bombRef->GetComponent<Varnholt::Bomb>());
        });
    });
}

void Player::ExplosionFx(Varnholt::Bomb* bomb) {
    if (bomb) bomb->ExplosionFx();
}

void Player::GetHitWall() {
    GetHit = true;
    InvokeCallback(0.2f, [this] { GetHit = false; });
}

void Player::Lose() {
    if (CAM) CAM->CamShakeHeavy();
    if (_rbCharacter)
        _rbCharacter->SetConstraints(_rbCharacter->constraints() | RigidbodyConstraints::FreezeRotation);
    if (GAME) GAME->SetState(AGame::States::Lose);
}

void Player::FasterCharacter() {
    if (_animator) _animator->speed = 1.5f;
    speed *= 2;
}

void Player::CanMove() {
    speed = _speedBase;
}

void Player::SetColors(const Color& col1, const Color& col2) {
    characterColor = baseColor = col1;
    mechaColor = col2;
    _hasSkinColors = true;
    if (_mecha) _mecha->SetColor(col2);
    if (character) character->SetColor(col1);
}

void Player::DumpState(Json& dump) const {
    dump["pilot"] = {{"speedMecha", speedMecha},
                     {"boosts", boostersActivated()},
                     {"flying", isFlyActivated()},
                     {"panel", !isCharacterPlay},
                     {"speed", speed},
                     {"characterFaster", characterFaster},
                     {"drones", GetComponentsInChildren<DroneBomb>().size()}};
    glm::vec2 feet = FeetScreen();
    dump["pilot"]["screen"] = {feet.x, feet.y};
    // Each station in use on the mecha: its kind (its object's name), whether it is on, and its pad's box
    // on the screen in pixels, y up ([x0, y0, x1, y1]).
    Json stations = Json::array();
    Mecha* m = mecha();
    if (m && m->Activator) {
        for (Transform* t : m->Activator->transform()->children()) {
            auto* a = t->gameObject()->GetComponent<Activator>();
            if (!a || !t->gameObject()->activeInHierarchy()) continue;
            Activator::ScreenRect r = a->PadScreenRect();
            stations.push_back({{"kind", t->gameObject()->name()},
                                {"on", a->activate()},
                                {"pad", {r.min.x, r.min.y, r.max.x, r.max.y}}});
        }
    }
    dump["stations"] = stations;
    if (m) m->DumpState(dump);
}

}  // namespace Varnholt

PLATFORM_REGISTER_COMPONENT(Varnholt::Character) {
    type.Field("HandRight", &Varnholt::Character::HandRight).Field("Spine", &Varnholt::Character::Spine);
}

PLATFORM_REGISTER_COMPONENT(Varnholt::Player) {
    using P = Varnholt::Player;
    type.Field("shield", &P::shield)
        .Field("Drone", &P::Drone)
        .Field("Bomb", &P::Bomb)
        .Field("smallPiece", &P::smallPiece)
        .Field("Invincible", &P::Invincible)
        .Field("LoseShield", &P::LoseShield)
        .Field("Shockwave", &P::Shockwave)
        .Field("Pickup", &P::Pickup)
        .Field("Speed", &P::Speed)
        .Field("character", &P::character)
        .Field("baseColor", &P::baseColor)
        .Field("speed", &P::speed)
        .Field("speedMap", &P::speedMap)
        .Field("speedMecha", &P::speedMecha)
        .Field("canMove", &P::canMove)
        .Field("boostModeActivate", &P::boostModeActivate)
        .Field("characterFaster", &P::characterFaster)
        .Field("isCharacterPlay", &P::isCharacterPlay)
        .Field("GetHit", &P::GetHit)
        .ReadOnly("boostersActivated", &P::boostersActivated)
        .ReadOnly("isFlyActivated", &P::isFlyActivated);
}
