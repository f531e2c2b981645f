#pragma once
// UiJoystick: the floating on-screen joystick of the HUD; publishes the knob's offset in joystick radii.
#include <memory>

#include <glm/vec2.hpp>

#include "core/vhbehaviour.h"
#include "platform/core/event.h"

namespace platform {
class Image;
class PanGestureRecognizer;
}  // namespace platform

namespace Varnholt {

class UiJoystick : public VHBehaviour {
  public:
    enum class e_Action : int { BEGAN = 0, EXECUTING = 1, ENDED = 2 };
    using OnMove = platform::Event<glm::vec2, e_Action>;

    // The joystick radius in pixels on a screen 2688 pixels high.
    static inline float MAX_DISTANCE = 200;

    // True: the base stays where the pan began. False (floating): a finger farther than the radius drags it.
    bool isStatic = false;
    platform::Ref<platform::Image> iBg;     // the base; shown exactly while a pan is in progress
    platform::Ref<platform::Image> iPoint;  // the knob

    const std::shared_ptr<platform::PanGestureRecognizer>& pan() const { return _panRecognizer; }
    OnMove onMove;

    // The radius in pixels for the current screen.
    float GetMaxDistance() const;
    // Places base and knob and publishes the offset (the gesture handling calls it).
    void UpdateUI(e_Action action);

    bool isPan() const { return _isPan; }
    // Whether the base is on screen.
    bool shown() const;
    glm::vec2 startPos() const { return _startPos; }
    // Lets go of every pointer and of the joystick: a pan in progress ends (ENDED with its last offset),
    // the base is hidden and the keys steer at once. Every change of the game's state calls it.
    void Release();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    // Desktop keys: arrows or WASD move as a finger on the rim would, while no finger pans.
    void Update() override;

  private:
    void OnPanUpdate(platform::PanGestureRecognizer& recognizer);

    std::shared_ptr<platform::PanGestureRecognizer> _panRecognizer;
    bool _isPan = false;
    glm::vec2 _startPos{0};
    glm::vec2 _pos{0};
    bool _keysHeld = false;
    glm::vec2 _keyOffset{0};
    int _stateListener = -1;
};

}  // namespace Varnholt
