#pragma once
// Selectable: the base of interactive controls (Button, Slider, Toggle): the interactable flag, the
// pressed state and the tint the renderer applies to the control's face.
#include "platform/core/behaviour.h"
#include "platform/core/mathutil.h"
#include "platform/ui/pointerhandler.h"

namespace platform {

class Graphic;

class Selectable : public Behaviour, public APointerHandler {
  public:
    enum class State { Normal, Pressed, Disabled };

    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // A control that is not interactable takes no presses and does not click.
    bool interactable() const { return _interactable; }
    void SetInteractable(bool value);
    // Interactable, enabled and on an active object.
    bool IsInteractable() const { return _interactable && isActiveAndEnabled(); }

    // The graphic tinted by the state; by default the first Graphic on the object.
    Graphic* targetGraphic() const;
    void SetTargetGraphic(Graphic* g);

    bool isPressed() const { return _pressed; }
    State state() const;
    Color currentTint() const;

    bool AcceptsPointer() const override { return IsInteractable(); }
    void OnPointerDown(PointerEventData&) override { _pressed = true; }
    void OnPointerUp(PointerEventData&) override { _pressed = false; }

    void Awake() override;
    void OnDisable() override { _pressed = false; }

  protected:
    Selectable() = default;

  private:
    bool _interactable = true;
    bool _pressed = false;
    Ref<Graphic> _target;
};

}  // namespace platform
