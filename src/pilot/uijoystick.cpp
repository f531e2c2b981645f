#include "pilot/uijoystick.h"

#include <glm/geometric.hpp>

#include "core/agame.h"
#include "platform/data/registry.h"
#include "platform/input/gesture.h"
#include "platform/input/input.h"
#include "platform/ui/graphic.h"

namespace Varnholt {

using namespace platform;

namespace {
// v unchanged when its length is at most r, otherwise scaled down to length r.
glm::vec2 ClampLength(glm::vec2 v, float r) {
    // With r = 200, (300, 400) has length 500 and becomes (120, 160). A zero vector is returned
    // before the division.
    float len = glm::length(v);
    return len > r ? v * (r / len) : v;
}
}  // namespace

float UiJoystick::GetMaxDistance() const {
    return MAX_DISTANCE * ScreenScaleH();
}

void UiJoystick::Awake() {
    VHBehaviour::Awake();
    if (iBg) iBg->gameObject()->SetActive(false);
    _panRecognizer = std::make_shared<PanGestureRecognizer>();
    _panRecognizer->minimumTravel = 0;  // the pan begins on the press
    // The handler tests its Ref first, so a recognizer that outlives this component calls nothing.
    _panRecognizer->onStateUpdated.AddListener([ref = Ref<UiJoystick>(this)](PanGestureRecognizer& r) {
        if (ref) ref->OnPanUpdate(r);
    });
    GestureHost::Global().Add(_panRecognizer);
}

// A finger down as the screen changes (a level starts, the mecha crashes, a menu comes up) would keep the
// base drawn with its knob pushed, and its end would come while the HUD is hidden and be ignored: the pan
// would stay open, the keys would not steer until the next drag, and the next level would start running.
void UiJoystick::Start() {
    if (!GAME) return;
    _stateListener = GAME->onStateChange.AddListener([ref = Ref<UiJoystick>(this)](AGame::States) {
        if (ref) ref->Release();
    });
}

void UiJoystick::OnDestroy() {
    if (GAME && _stateListener >= 0) GAME->onStateChange.RemoveListener(_stateListener);
    _stateListener = -1;
    VHBehaviour::OnDestroy();
}

void UiJoystick::Release() {
    Engine::current().System<Input>().ReleasePointers();
    if (_isPan) {
        _isPan = false;
        UpdateUI(e_Action::ENDED);
    }
    if (iBg) iBg->gameObject()->SetActive(false);
}

bool UiJoystick::shown() const {
    return iBg && iBg->gameObject()->activeInHierarchy();
}

void UiJoystick::OnPanUpdate(PanGestureRecognizer& recognizer) {
    if (!gameObject()->activeInHierarchy()) return;  // the HUD is hidden
    switch (recognizer.state()) {
        case GestureState::Began:
            _isPan = true;
            _startPos = _pos = recognizer.focusPoint();
            UpdateUI(e_Action::BEGAN);
            break;
        case GestureState::Executing:
            _pos = recognizer.focusPoint();
            UpdateUI(e_Action::EXECUTING);
            break;
        case GestureState::Ended:
            // A pan whose start was ignored while the HUD was hidden sends no ENDED.
            if (!_isPan) break;
            // Cleared before UpdateUI, which hides the base according to this flag.
            _isPan = false;
            UpdateUI(e_Action::ENDED);  // the last offset again
            break;
        default:
            break;
    }
}

void UiJoystick::UpdateUI(e_Action action) {
    if (iBg) iBg->gameObject()->SetActive(_isPan);
    float r = GetMaxDistance();
    // With radius 200, a base at x = 0 and a finger at x = 500 move the base to x = 300.
    if (!isStatic && glm::distance(_pos, _startPos) > r) {
        // The finger sits on the rim; the base keeps its direction from the finger.
        _startPos = _pos + ClampLength(_startPos - _pos, r);
    }
    if (iBg) iBg->transform()->SetPosition({_startPos.x, _startPos.y, 0});
    glm::vec2 knob = _startPos + ClampLength(_pos - _startPos, r);
    if (iPoint) iPoint->transform()->SetPosition({knob.x, knob.y, 0});
    // The rim gives length 1. A static base clamps the knob but not this offset: a finger 500
    // pixels away at radius 200 publishes 2.5.
    onMove.Invoke((_pos - _startPos) / ScreenScaleH() / MAX_DISTANCE, action);
}

void UiJoystick::Update() {
    if (_isPan) return;  // a finger has the joystick
    auto held = [](const char* a, const char* b) { return Input::GetKey(a) || Input::GetKey(b); };
    // Opposite keys cancel to 0, which counts as released.
    glm::vec2 k{float(held("Right", "D")) - float(held("Left", "A")),
                float(held("Up", "W")) - float(held("Down", "S"))};
    if (k.x != 0 || k.y != 0) {
        // Normalizing keeps diagonals at length 1: (1, 1) becomes about (0.71, 0.71). The test
        // above keeps a zero vector out.
        _keyOffset = glm::normalize(k);
        if (!_keysHeld) onMove.Invoke(_keyOffset, e_Action::BEGAN);
        _keysHeld = true;
        onMove.Invoke(_keyOffset, e_Action::EXECUTING);
    } else if (_keysHeld) {
        _keysHeld = false;
        onMove.Invoke(_keyOffset, e_Action::ENDED);
    }
}

}  // namespace Varnholt

PLATFORM_REGISTER_ENUM(Varnholt::UiJoystick::e_Action,
                       {{"BEGAN", Varnholt::UiJoystick::e_Action::BEGAN},
                        {"EXECUTING", Varnholt::UiJoystick::e_Action::EXECUTING},
                        {"ENDED", Varnholt::UiJoystick::e_Action::ENDED}});

PLATFORM_REGISTER_COMPONENT(Varnholt::UiJoystick) {
    type.Field("isStatic", &Varnholt::UiJoystick::isStatic)
        .Field("iBg", &Varnholt::UiJoystick::iBg)
        .Field("iPoint", &Varnholt::UiJoystick::iPoint);
}
