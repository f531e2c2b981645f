/*
 * Turns the pilot's steps and the player's panel presses into actions of the mecha. Both roads
 * meet in Activator: trigger events count the pilot's colliders on a station, panel buttons call
 * PushButton, and either way TurnOn runs Action and TurnOff runs ActionEnd. Movers are the
 * exception, as their work is done in FixedUpdate for as long as the station is active, by
 * shifting the map or turning its boss platform. SwitchCharacterPanel chooses between the two
 * roads by enabling or disabling the stations' colliders.
 */
#include "pilot/activator.h"
#include "core/gamelayers.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include "framework/soundmanager.h"
#include "framework/vhmanager.h"
#include "framework/vibrationmanager.h"
#include "levels/map.h"
#include "pilot/mecha.h"
#include "pilot/pilot_common.h"
#include "pilot/player.h"
#include "platform/anim/animator.h"
#include "platform/core/time.h"
#include "platform/data/prefab.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/meshrenderer.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"

namespace Varnholt {

using namespace platform;

namespace {

// The looping flight sound: volume 1, pitch exactly 1; paused, never stopped.
void StartFlyLoop() {
    if (auto* sm = Sound()) sm->PlayEffect("Flyloop", 1, 1, true, std::string(), 0.03f);
}
void PauseFlyLoop() {
    if (auto* sm = Sound()) sm->PauseEffect("Flyloop");
}

bool IsPilot(Collider* other) {
    return other && other->gameObject()->CompareTag(GameTags::kPlayer);
}
// Does not test for null, so IsPilot has to be asked first, as both trigger handlers do.
bool IsBody(Collider* other) {
    return other->gameObject()->GetComponent<Character>() != nullptr;
}

}  // namespace

// ---- Activator ------------------------------------------------------------------------------------------

void Activator::Start() {
    // The resting scale and the pad's own colour are taken before anything changes them. TurnOn
    // and LightPad always start from these values, so repeated calls don't add up.
    if (commands) scaler = commands->transform()->localScale();
    if (pad) _padColor = pad->color();
    col = GetComponent<Collider>();
    _buttonAnimator = GetComponentInChildren<platform::Animator>();
    if (dive) {
        // A dive station starts the level in flight (the map sinks; the travel speed stays).
        if (Mecha* m = PilotMecha()) m->Fly(false);
        StartFlyLoop();
    }
}

glm::vec3 Activator::PadCenter() const {
    // Without a pad the station's own position stands in, which together with a radius of 0
    // shrinks the screen box to one point.
    if (!pad) return transform()->position();
    Transform* t = pad->transform();
    return t->TransformPoint({0, 1, 0});  // the top of the unit cylinder
}

float Activator::PadRadius() const {
    // A unit cylinder is 1 across, so half the world scale is the radius: a scale of 3 gives 1.5.
    // Only x is read, so the pad must be scaled alike in x and z.
    return pad ? 0.5f * pad->transform()->lossyScale().x : 0.f;
}

Activator::ScreenRect Activator::PadScreenRect() const {
    ScreenRect r;
    Camera* cam = ViewCamera();
    if (!cam) return r;
    glm::vec3 c = PadCenter();
    float radius = PadRadius();
    constexpr int kRim = 16;
    // Walks the rim in steps of 22.5 degrees and grows the box round the projected points.
    for (int i = 0; i < kRim; ++i) {
        float a = 6.2831853f * float(i) / float(kRim);
        glm::vec3 s = cam->WorldToScreenPoint(c + glm::vec3(std::cos(a) * radius, 0, std::sin(a) * radius));
        glm::vec2 p{s.x, s.y};
        // The first point sets both corners. Starting from the zero default would stretch the box
        // to the screen's corner.
        r.min = i == 0 ? p : glm::min(r.min, p);
        r.max = i == 0 ? p : glm::max(r.max, p);
    }
    return r;
}

void Activator::LightPad(float amount) {
    // An unchanged amount returns early, so calling this every frame does not set the colour
    // again.
    if (!pad || amount == _padLight) return;
    _padLight = amount;
    // Moves each channel from its own value towards 1: 0.4 at amount 0.5 becomes 0.4 + 0.6 * 0.5 =
    // 0.7. Alpha is left alone.
    auto mix = [&](float c) { return c + (1 - c) * amount; };
    pad->SetColor({mix(_padColor.r), mix(_padColor.g), mix(_padColor.b), _padColor.a});
}

void Activator::OnTriggerEnter(Collider* other) {
    if (!IsPilot(other)) return;
    // Counts colliders, not visits, because the pilot may carry more than one. With two of them a
    // plain station turns on at count 1, ignores the second, and turns off only when both have
    // left.
    ++_count;
    // One step onto a switcher may bring in several colliders; only the first may toggle it, or
    // the second would undo the first.
    if (_count >= 2 && switcher) return;
    if (IsBody(other) && !switcher && PLAYER) PLAYER->Typing();
    if (!_activate) {
        TurnOn();
    } else if (switcher) {
        PlayPilotSound("ButtonPush", 1);
        TurnOff(false);
    }
}

void Activator::OnTriggerExit(Collider* other) {
    if (!IsPilot(other)) return;
    --_count;
    // A switcher keeps its state when the pilot leaves. The count is still lowered above, so that
    // the next step starts from 1 again.
    if (switcher) return;
    // Typing stays on while another of the pilot's colliders remains inside.
    if (IsBody(other) && PLAYER) PLAYER->Typing();
    if (_count <= 0) TurnOff(false);
}

// Has no guard against being called while already on. A panel button with a refill does just that,
// as it never sends a release, so whatever must not pile up is guarded inside Action.
void Activator::TurnOn() {
    if (VHMANAGER && VHMANAGER->vibrationManager) VHMANAGER->vibrationManager->LightImpact(0.03f, "");
    if (moverL || moverR) PlayPilotSound("LeverActive", 1);
    if (boost || gun || drill || fly) PlayPilotSound("ButtonPush", 1);
    if (drill) PlayPilotSound("Drill", 1);
    if (bomb) EjectBomb();
    if (animator) animator->SetBool("Action", true);
    if (_buttonAnimator) _buttonAnimator->SetBool("Action", true);
    if (commands) commands->transform()->SetLocalScale(scaler * 1.25f);
    Action();
    _activate = true;
    ++_timesOn;
}

void Activator::EjectBomb() {
    PlayPilotSound("EjectBomb", 1);
    // The animator's position is where the bomb comes out, so without it, or without a template,
    // only the sound plays.
    if (!BombTemplate || !animator) return;
    glm::vec3 from = animator->transform()->position();
    GameObject* b = Instantiate(BombTemplate, from, glm::quat(1, 0, 0, 0), nullptr);
    if (!b) return;
    Tween::Jump(b->transform(), from + glm::vec3(0, 3, 3), 3, 1, 1.f)
        .SetEase(Ease::Linear)
        .OnComplete([bombRef = Ref<GameObject>(b)] {
            // The bomb may have been destroyed during its flight.
            if (!bombRef) return;
            // The pilot carries it on the back until the player throws it.
            Player* p = VHBehaviour::PLAYER.get();
            if (p && p->character && p->character->Spine) {
                Transform* t = bombRef->transform();
                // The parent is set before the two tweens, because their targets are local to the
                // spine.
                t->SetParent(p->character->Spine->transform(), true);
                Tween::LocalMove(t, {0, 0.1f, -0.4f}, 0.2f);
                Tween::LocalRotate(t, {-90, 0, -90}, 1.f);
            }
            // The item is reported only once the bomb has landed, and also when there is no spine
            // to carry it.
            if (p) p->onItemGained.Invoke(Item::ItemType::Bomb);
        });
}

void Activator::Action() {
    Mecha* m = PilotMecha();
    if (boost) {
        // The flag is set only when a mecha really took the boost, so ActionEnd has an exact
        // record of what to give back.
        if (m && !_boostHeld) {
            m->Boost();
            _boostHeld = true;
        }
        PlayPilotSound("Boost", 0.5f);
    }
    if (fly) {
        if (m) m->Fly(true);
        StartFlyLoop();
    }
    if (charge && PLAYER && !_chargeHeld) {
        PLAYER->ChargeSpeed(0);  // no time limit
        _chargeHeld = true;
    }
    // A dive station works in reverse: turning it on ends the flight that Start began, and turning
    // it off starts it again.
    if (dive) {
        if (m) m->StopFly(false);
        PauseFlyLoop();
    }
}

void Activator::TurnOff(bool switchButton) {
    // A plain station stays on while a collider of the pilot is still inside. A switcher must be
    // able to turn off with the pilot standing on it, so the count does not hold it back.
    if (_count < 1 || switcher) {
        if (animator) animator->SetBool("Action", false);
        if (_buttonAnimator) _buttonAnimator->SetBool("Action", false);
        if (commands) commands->transform()->SetLocalScale(scaler);
        ActionEnd(switchButton);
        _activate = false;
    }
    // Outside the condition, so typing stops even when the station itself stays on.
    if (PLAYER) PLAYER->StopTyping();
}

// May run for a station that was never on, so each branch has to bear an end without a beginning.
void Activator::ActionEnd(bool switchButton) {
    Mecha* m = PilotMecha();
    if (moverR) {
        if (m) m->StopMoveR();
        PlayPilotSound("LeverDesactive", 1);
    }
    if (moverL) {
        if (m) m->StopMoveL();
        PlayPilotSound("LeverDesactive", 1);
    }
    // Only a boost this station added is taken back; the end of one it never added lowers nothing
    // (the walk/panel toggle ends every station, held or not).
    if (boost && m) {
        m->StopBoost(!_boostHeld);
        _boostHeld = false;
    }
    if (fly) {
        if (m) m->StopFly(switchButton);
        PauseFlyLoop();
    }
    if (dive) {
        if (m) m->Fly(false);  // the mecha rises again
        StartFlyLoop();
    }
    // The flag is cleared only together with the call, so a charge that can't be ended now stays
    // recorded as held.
    if (charge && PLAYER && _chargeHeld) {
        PLAYER->ChargeSpeedEnd();
        _chargeHeld = false;
    }
}

void Activator::PushButton(bool isActive, bool shouldSwitch) {
    // isActive is not looked at here: each call with shouldSwitch runs SwitchMode, and the station
    // is left as it is.
    if (shouldSwitch) {
        if (Mecha* m = PilotMecha()) m->SwitchMode();
        return;
    }
    if (isActive)
        TurnOn();
    else
        TurnOff(false);
}

void Activator::TurnOffWhenSwitch() {
    --_count;
    // The true reaches Mecha::StopFly through ActionEnd and tells it that the panel toggle ended
    // the flight; the other calls here pass false.
    if (_count <= 0 && !switcher) TurnOff(true);
}

// The first call with a speed of 0 only copies the mecha's sideSpeed; the animator's speed follows
// from the next call on. A copied 4 then gives an animator speed of 2. Once taken, the value no
// longer follows changes of sideSpeed.
void Activator::TakeSideSpeed(Mecha* m) {
    if (otherSideSpeed == 0)
        otherSideSpeed = m->sideSpeed;
    else if (m->animator)
        m->animator->speed = otherSideSpeed * 0.5f;
}

void Activator::FixedUpdate() {
    float dt = Time::fixedDeltaTime();
    Map* map = CurrentMap();
    Mecha* m = PilotMecha();
    if (!IsPlaying()) {
        // The held flags outlive this, so a later TurnOff still gives back a boost or charge taken
        // during play.
        _activate = false;  // flags, sounds and speeds stay as they are
    } else if (map && m) {
        Transform* mapT = map->transform();
        Transform* boss = map->PlatformBoss.get();
        // Adds to the y angle alone. With a fixed step of 0.02 s, 75 degrees per second come to
        // 1.5 degrees a call.
        auto turnBoss = [&](float degrees) {
            glm::vec3 e = boss->localEulerAngles();
            boss->SetLocalEulerAngles({e.x, e.y + degrees, e.z});
        };
        if (_activate && moverR) {
            if (boss) {
                turnBoss(kBossTurnSpeed * dt);
            } else {
                TakeSideSpeed(m);
                // The mecha keeps its place and the world slides the other way: moving right
                // shifts the map towards negative x. A speed of 5 over 0.02 s moves it 0.1.
                mapT->Translate({-otherSideSpeed * dt, 0, 0}, Space::World);
            }
            if (m->animator) m->animator->SetBool("R", true);
        }
        if (_activate && moverL) {
            if (boss)
                turnBoss(-kBossTurnSpeed * dt);
            else
                TakeSideSpeed(m);
            mapT->Translate({otherSideSpeed * dt, 0, 0}, Space::World);
            if (m->animator) m->animator->SetBool("L", true);
        }
    }
    // Runs whether or not a mover is active or the game is being played, so the map is brought
    // back inside the limits in those cases too.
    ClampMapSide();
}

void Activator::ClampMapSide() {
    Map* map = CurrentMap();
    if (!map) return;
    Transform* t = map->transform();
    glm::vec3 p = t->position();
    float x = std::clamp(p.x, -kMapSideLimit, kMapSideLimit);
    // Written only when the clamp changed something: 17.3 is set back to 17, while 12 leaves the
    // transform untouched.
    if (x != p.x) t->SetPosition({x, p.y, p.z});
}

// ---- SwitchActive and SwitchPointer ---------------------------------------------------------------------

void SwitchActive::ActiveElement(bool isActive) {
    _active = isActive;
    const std::string* sprite = &SpriteNotActive;
    if (isActive) {
        // The fill doubles as the cooldown. A press counts only at exactly 1, then drops it to 0,
        // and presses during the refill change the picture but don't reach the station.
        if (FillamountButton && FillamountButton->fillAmount() == 1) {
            if (_activator) _activator->PushButton(true, shouldSwitch);
            FillamountButton->SetFillAmount(0);
            Tween::FillAmount(FillamountButton.get(), 1.f, 0.75f).SetEase(Ease::Linear);
        }
        sprite = &SpriteActive;
    }
    // An empty sprite name means the face keeps the picture it has.
    if (!sprite->empty() && Element) Element->sprite = *sprite;
    // Without a refill image both press and release are passed on, so the station follows the
    // button's state.
    if (!FillamountButton && _activator) _activator->PushButton(isActive, shouldSwitch);
}

void SwitchPointer::Start() {
    _switchActive = GetComponent<SwitchActive>();
}

void SwitchPointer::OnPointerDown(PointerEventData& e) {
    EventTrigger::OnPointerDown(e);
    // A held button always goes on at pointer down. A toggle takes the opposite of its present
    // state: when active, false || !true gives false and turns it off.
    if (_switchActive) _switchActive->ActiveElement(_switchActive->shouldHeld || !_switchActive->active());
}

void SwitchPointer::OnPointerUp(PointerEventData& e) {
    EventTrigger::OnPointerUp(e);
    // Letting go matters only for held buttons; a toggle keeps its state until the next press.
    if (_switchActive && _switchActive->shouldHeld) _switchActive->ActiveElement(false);
}

// ---- SwitchCharacterPanel -------------------------------------------------------------------------------

void SwitchCharacterPanel::Start() {
    gameObject()->SetActive(true);
    // The picture shows where a tap leads, not the present mode: the pilot walks at first, so the
    // panel is shown.
    if (ImageSwitch) ImageSwitch->sprite = SpritePanel;
    if (Mecha* m = PilotMecha()) m->SwitchPanelCharacter(_isCharacter);
    _bt = GetComponent<platform::Button>();
    if (_bt)
        _bt->onClick.AddListener([ref = Ref<SwitchCharacterPanel>(this)] {
            if (ref) ref->ActiveElement();
        });
}

void SwitchCharacterPanel::ActiveElement() {
    PlayPilotSound("SelectCharacterPanel", 1);
    // Flipped before anything else, so every line below works with the new mode.
    _isCharacter = !_isCharacter;
    Mecha* m = PilotMecha();
    if (m) m->SwitchPanelCharacter(_isCharacter);
    if (ImageSwitch) ImageSwitch->sprite = _isCharacter ? SpritePanel : SpriteCharacter;
    if (PLAYER && PLAYER->character) {
        // A copy of the base colour is changed, never the base itself, so the way back restores
        // the pilot's full alpha.
        Color c = PLAYER->baseColor;
        if (!_isCharacter) c.a = 0.05f;  // the pilot fades out
        PLAYER->character->SetColor(c);
        // The whole body fades, visor and boots included: parts left opaque would float in the cockpit.
        PLAYER->character->SetOtherAlpha(_isCharacter ? 1.f : c.a);
    }
    if (!m || !m->Activator) return;
    // Disabling a collider reports no step-off: the count is lowered for every station instead.
    for (Transform* child : m->Activator->transform()->children()) {
        auto* station = child->gameObject()->GetComponent<Varnholt::Activator>();
        // A station whose collider was not found is passed over entirely, its count included.
        if (!station || !station->col) continue;
        station->col->SetEnabled(_isCharacter);
        station->TurnOffWhenSwitch();
    }
}

}  // namespace Varnholt

PLATFORM_REGISTER_COMPONENT(Varnholt::Activator) {
    using A = Varnholt::Activator;
    // The strings are separate from the member names, so renaming a member does not rename its
    // field. activate and count are read-only because they are getters over private state.
    type.Field("switcher", &A::switcher)
        .Field("moverR", &A::moverR)
        .Field("moverL", &A::moverL)
        .Field("boost", &A::boost)
        .Field("gun", &A::gun)
        .Field("drill", &A::drill)
        .Field("fly", &A::fly)
        .Field("charge", &A::charge)
        .Field("bomb", &A::bomb)
        .Field("dive", &A::dive)
        .Field("otherSideSpeed", &A::otherSideSpeed)
        .Field("commands", &A::commands)
        .Field("BombTemplate", &A::BombTemplate)
        .Field("animator", &A::animator)
        .Field("pad", &A::pad)
        .ReadOnly("activate", &A::activate)
        .ReadOnly("count", &A::count);
}

PLATFORM_REGISTER_COMPONENT(Varnholt::SwitchActive) {
    using S = Varnholt::SwitchActive;
    type.Field("Element", &S::Element)
        .Field("FillamountButton", &S::FillamountButton)
        .Field("SpriteActive", &S::SpriteActive)
        .Field("SpriteNotActive", &S::SpriteNotActive)
        .Field("shouldSwitch", &S::shouldSwitch)
        .Field("shouldHeld", &S::shouldHeld)
        .Field("_activator", &S::_activator);
}

// Has no fields to list: its SwitchActive is looked up on the same object in Start.
PLATFORM_REGISTER_COMPONENT(Varnholt::SwitchPointer) {}

PLATFORM_REGISTER_COMPONENT(Varnholt::SwitchCharacterPanel) {
    using S = Varnholt::SwitchCharacterPanel;
    // The current mode is not listed, so it begins at its default, with the pilot walking.
    type.Field("ImageSwitch", &S::ImageSwitch)
        .Field("SpriteCharacter", &S::SpriteCharacter)
        .Field("SpritePanel", &S::SpritePanel);
}
