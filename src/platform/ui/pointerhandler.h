#pragma once
// What the UI tells a control about a pointer, and the interface of components that take pointers.
#include <glm/vec2.hpp>

#include "platform/core/object.h"

namespace platform {

class GameObject;

struct PointerEventData {
    int pointerId = 0;
    glm::vec2 position{0};        // screen pixels, y up
    glm::vec2 pressPosition{0};   // where the pointer went down
    glm::vec2 delta{0};           // since the previous event of this pointer
    Ref<GameObject> pressObject;  // the control that took the press
};

// A component that makes its object a pointer control (Selectable, EventTrigger). The UI sends a press to
// the nearest object, from the graphic hit upwards, that has an enabled one of these.
class APointerHandler {
  public:
    virtual ~APointerHandler() = default;
    // Whether a press may go to it now; a control with any handler that refuses is not interactable.
    virtual bool AcceptsPointer() const = 0;
    virtual void OnPointerDown(PointerEventData&) {}
    virtual void OnDrag(PointerEventData&) {}
    virtual void OnPointerUp(PointerEventData&) {}
    virtual void OnPointerClick(PointerEventData&) {}
    // Handlers of one object hear each event in this order (the control 0, then event triggers 1).
    virtual int handlerOrder() const { return 0; }
};

}  // namespace platform
