#pragma once
// EventTrigger: makes its object a pointer control that calls listeners on pointer down and up. Its
// entries run after the other controls of the object (a Button's own handling comes first); a subclass
// overrides OnPointerDown/OnPointerUp, calls the base, then does its own work.
#include <functional>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/event.h"
#include "platform/ui/pointerhandler.h"

namespace platform {

enum class EventTriggerType { PointerDown, PointerUp };

class EventTrigger : public Behaviour, public APointerHandler {
  public:
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerDown;
        Event<PointerEventData&> callback;
    };
    std::vector<Entry> triggers;

    // Adds a listener to the entry of that type (creating the entry when there is none).
    void AddListener(EventTriggerType type, std::function<void(PointerEventData&)> fn);

    bool AcceptsPointer() const override { return isActiveAndEnabled(); }
    int handlerOrder() const override { return 1; }
    void OnPointerDown(PointerEventData& e) override { Raise(EventTriggerType::PointerDown, e); }
    void OnPointerUp(PointerEventData& e) override { Raise(EventTriggerType::PointerUp, e); }

    void Awake() override;

  private:
    void Raise(EventTriggerType type, PointerEventData& e);
};

}  // namespace platform
