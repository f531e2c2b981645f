#pragma once
// Button: a control that raises onClick when a press and its release land on it while it is interactable.
#include "platform/core/event.h"
#include "platform/ui/selectable.h"

namespace platform {

class Button : public Selectable {
  public:
    Event<> onClick;

    void OnPointerClick(PointerEventData&) override {
        if (IsInteractable()) onClick.Invoke();
    }
};

}  // namespace platform
