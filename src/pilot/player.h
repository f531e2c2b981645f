#pragma once
// Player: the pilot who runs around the cockpit, and the run's travel: every physics step the level's map
// comes towards the mecha at the travel speed, which boosts, flight and charges change.
// Character: the pilot's body model (right hand, spine, footsteps, colours).
#include <glm/vec2.hpp>

#include "core/vhbehaviour.h"
#include "hazards/item.h"
#include "pilot/uijoystick.h"
#include "platform/core/event.h"
#include "platform/core/mathutil.h"
#include "platform/data/json_fwd.h"
#include "platform/data/prefabref.h"

namespace platform {
class Animator;
class ParticleSystem;
class Rigidbody;
class SkinnedMeshRenderer;
}  // namespace platform

namespace Varnholt {

class Mecha;
class Activator;
class CockpitBounds;
class Bomb;
class Map;

class Character : public VHBehaviour {
  public:
    platform::Ref<platform::GameObject> HandRight;  // where thrown bombs start
    platform::Ref<platform::GameObject> Spine;      // where a collected bomb rides

    // The skinned body found on this object or its children (active ones), or null.
    platform::SkinnedMeshRenderer* skin() const;
    // Every material whose name contains "SkinCharacter" takes the colour.
    void SetColor(const platform::Color& color);
    // The alpha of the materials SetColor leaves alone (the pilot fading out in panel mode).
    void SetOtherAlpha(float alpha);
    // The running clip's footfall event.
    void FootstepCharacter();

    void Awake() override;
};

class Player : public VHBehaviour {
  public:
    // Templates and effects (scene data).
    platform::PrefabRef shield;
    platform::PrefabRef Drone;
    platform::PrefabRef Bomb;
    platform::PrefabRef smallPiece;
    platform::PrefabRef Invincible;
    platform::PrefabRef LoseShield;
    platform::PrefabRef Shockwave;
    platform::PrefabRef Pickup;
    platform::PrefabRef Speed;
    // The current copy of the speed effect (each mecha attaches one); played during a charge.
    platform::Ref<platform::ParticleSystem> EffectFx;

    platform::Ref<Character> character;

    Mecha* mecha() const { return _mecha.get(); }
    platform::Animator* animator() const { return _animator.get(); }

    platform::Color baseColor;
    float speed = 5;       // running speed, units per second
    float speedMap = 4;    // the level's base travel speed
    float speedMecha = 4;  // the current travel speed
    bool canMove = false;
    bool boostModeActivate = false;
    bool characterFaster = false;
    bool isCharacterPlay = true;  // false while the control panel is used instead of the walking pilot
    bool GetHit = false;          // during the knock-back after a hit
    platform::Color characterColor, mechaColor;
    // Whether SetColors chose the colours (a colour skin): each new mecha then takes mechaColor.
    bool hasSkinColors() const { return _hasSkinColors; }

    // Boosts in force (boost stations and charges), and whether the mecha flies.
    int boostersActivated() const { return _boostersActivated; }
    bool isFlyActivated() const { return _isFlyActivated; }
    glm::vec2 pan() const { return _pan; }
    // Units the pilot still runs after the joystick let go at full speed: it eases to a stop within less
    // than half a pad.
    static constexpr float kStopDistance = 0.25f;
    // The station whose pad the pilot runs towards (the nearest its heading meets), or null.
    Activator* aimedStation() const { return _aimed.get(); }
    // Where the pilot's feet are on the screen (pixels, y up), as the main camera shows them.
    glm::vec2 FeetScreen() const;

    void SetCharacter();
    void ReferenceCharacter();
    void SetMove();
    void StartPlay();
    void Typing();
    void StopTyping();

    void BoostMode();
    void StopBoost(bool isSwitch);
    void StartFly(bool speed);
    void EndFly(bool isSwitch);
    void ChargeSpeed(float time);
    void ChargeSpeedEnd();
    // Travel speed and effort of the boosts in force, without counting a new one (after a charge).
    void ResumeBoost();

    void Target();
    void ExplosionFx(Varnholt::Bomb* bomb);
    void GetHitWall();
    void Lose();
    void FasterCharacter();
    void CanMove();
    void SetColors(const platform::Color& col1, const platform::Color& col2);

    // Writes its part of the state dump (--dump-state).
    void DumpState(platform::Json& dump) const;  // the pilot, its stations and its mecha
    void Awake() override;
    void OnDestroy() override;
    void FixedUpdate() override;

    // The HUD's joystick, which the game flow hands over at set-up; SetMove listens to it.
    void SetJoystick(UiJoystick* joystick) { _handedJoystick = joystick; }
    // Raised when the pilot gains a bomb or a charge (a pickup, a bomb landing on its back): the HUD counts.
    platform::Event<Item::ItemType> onItemGained;

  private:
    void OnJoystick(glm::vec2 v, UiJoystick::e_Action a);
    void Rotate(glm::vec2 v);
    void Stop();
    // Lights the pad the pilot stands on, and less the one it runs towards.
    void LightPads();
    void SetMechaAnimatorSpeed(float s);
    // Standing upright on the mecha's departure point, at rest.
    void PutOnDeparture();
    // A boss map's travel: the map's own speed, and a charge that rams the boss and never passes it.
    void MoveBossArena(Map* map, float dt);

    platform::Ref<Mecha> _mecha;
    platform::Ref<CockpitBounds> _bounds;  // the mecha's cockpit, where the pilot's feet stay
    platform::Ref<platform::Animator> _animator;
    platform::Ref<platform::Rigidbody> _rbCharacter;
    float _speedBase = 5;
    glm::vec2 _pan{0};
    float _coast = 0, _coastDecel = 0;  // after a release: the speed left along the facing, its fall per s
    platform::Ref<Activator> _aimed;
    int _boostersActivated = 0;
    bool _isFlyActivated = false;
    // The joystick the handler listens to (subscribed once per joystick, not once per level).
    platform::Ref<UiJoystick> _joystick;
    platform::Ref<UiJoystick> _handedJoystick;
    int _mapListener = 0, _winZoneListener = 0;
    int _joystickListener = 0;
    bool _hasSkinColors = false;
    // How much nearer than its own speed would bring it a charge has pulled the boss's arena, to step back
    // once the charge is over; for the map it was measured on.
    float _ramDebt = 0;
    bool _ramBounce = false;  // a ram met the boss: back first
    float _chaseLeash = 0;    // in a chase, the boss's distance at the start: the mecha gets no farther
    platform::Ref<Map> _ramMap;
};

}  // namespace Varnholt
