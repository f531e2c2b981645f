#pragma once
// The cockpit's control stations and the panel that drives them:
// Activator: a station (trigger volume) that makes the mecha act while the pilot stands on it;
// SwitchActive: a panel button bound to one station; SwitchPointer: feeds it pointer down and up;
// SwitchCharacterPanel: the button that swaps the walking pilot for the panel and back.
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "core/vhbehaviour.h"
#include "platform/core/mathutil.h"
#include "platform/data/prefabref.h"
#include "platform/ui/eventtrigger.h"

namespace platform {
class Animator;
class Button;
class MeshRenderer;
class Collider;
class Image;
}  // namespace platform

namespace Varnholt {

class Mecha;

class Activator : public VHBehaviour {
  public:
    static constexpr float kMapSideLimit = 17;
    static constexpr float kBossTurnSpeed = 75;  // degrees per second

    bool switcher = false;  // toggles on each new step onto it
    bool moverR = false, moverL = false, boost = false, gun = false, drill = false, fly = false,
         charge = false, bomb = false, dive = false;
    // Sideways speed of a mover; 0 takes the mecha's sideSpeed at the first active step.
    float otherSideSpeed = 0;
    platform::Ref<platform::GameObject> commands;  // the visible handle, scaled by 1.25 while on
    platform::PrefabRef BombTemplate;
    platform::Ref<platform::Animator> animator;  // the mecha part the station drives

    platform::Ref<platform::Collider> col;  // its own trigger volume, taken at start
    glm::vec3 scaler{1};                    // the local scale of `commands` at start
    // The pad's visible top, a disc: the trigger volume takes the pilot exactly where its feet overlap it.
    platform::Ref<platform::MeshRenderer> pad;

    // The centre of the pad's top (world) and its radius; the radius is 0 without a pad.
    glm::vec3 PadCenter() const;
    float PadRadius() const;
    // How lit the pad is: 0 its own colour, 1 white (the pilot lights the pad it stands on and the one
    // it runs towards).
    void LightPad(float amount);
    // A box on the screen in pixels, y up from the bottom-left (the input's and the camera's frame).
    struct ScreenRect {
        glm::vec2 min{0}, max{0};
        bool Contains(glm::vec2 p) const {
            return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
        }
    };
    // The box round the pad's disc as the main camera shows it (empty without a camera).
    ScreenRect PadScreenRect() const;

    bool activate() const { return _activate; }
    int count() const { return _count; }
    // How many times the station was turned on since the mecha was built.
    int timesOn() const { return _timesOn; }

    void TurnOn();
    void TurnOff(bool switchButton);
    void Action();
    void ActionEnd(bool switchButton);
    void PushButton(bool isActive, bool shouldSwitch);
    void TurnOffWhenSwitch();
    void ClampMapSide();
    // The panel toggle's stand-in for the step-off that a disabled collider never reports.
    void LowerCount() { --_count; }

    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(platform::Collider* other) override;
    void OnTriggerExit(platform::Collider* other) override;

  private:
    void EjectBomb();
    void TakeSideSpeed(Mecha* m);

    bool _activate = false;
    platform::Ref<platform::Animator> _buttonAnimator;
    platform::Color _padColor;
    float _padLight = 0;
    int _count = 0;
    int _timesOn = 0;
    // Whether this station's boost or charge is counted in the pilot's boosts: a station adds its own
    // once while it is on and takes back exactly what it added, whatever toggles or panel presses come
    // in between, so a boost never outlives the station that holds it.
    bool _boostHeld = false, _chargeHeld = false;
};

class SwitchActive : public VHBehaviour {
  public:
    platform::Ref<platform::Image> Element;           // the face
    platform::Ref<platform::Image> FillamountButton;  // present: a one-shot with a 0.75 s refill
    std::string SpriteActive, SpriteNotActive;
    bool shouldSwitch = false;  // swaps the panel halves instead of driving the station
    bool shouldHeld = true;     // hold to use; false: press to toggle
    platform::Ref<Varnholt::Activator> _activator;

    bool active() const { return _active; }
    void ActiveElement(bool isActive);

  private:
    bool _active = false;
};

class SwitchPointer : public platform::EventTrigger {
  public:
    void Start() override;
    void OnPointerDown(platform::PointerEventData& e) override;
    void OnPointerUp(platform::PointerEventData& e) override;

  private:
    platform::Ref<SwitchActive> _switchActive;
};

class SwitchCharacterPanel : public VHBehaviour {
  public:
    platform::Ref<platform::Image> ImageSwitch;
    std::string SpriteCharacter, SpritePanel;

    platform::Button* bt() const { return _bt.get(); }
    bool isCharacter() const { return _isCharacter; }
    void ActiveElement();

    void Start() override;

  private:
    platform::Ref<platform::Button> _bt;
    bool _isCharacter = true;
};

}  // namespace Varnholt
