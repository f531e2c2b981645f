/*
 * Keeps listeners grouped by event type and calls those of the matching type when a pointer event
 * arrives, on an object that Awake gives a RectTransform.
 */
#include "platform/ui/eventtrigger.h"

#include "platform/core/gameobject.h"
#include "platform/ui/recttransform.h"

namespace platform {

void EventTrigger::Awake() {
    RectTransform::Ensure(gameObject());
}

void EventTrigger::AddListener(EventTriggerType type, std::function<void(PointerEventData&)> fn) {
    for (Entry& e : triggers)
        if (e.eventID == type) {
            e.callback.AddListener(std::move(fn));
            return;
        }
    triggers.push_back({type, {}});
    triggers.back().callback.AddListener(std::move(fn));
}

void EventTrigger::Raise(EventTriggerType type, PointerEventData& data) {
    // Entries are copied: a listener may add entries while they run.
    std::vector<Entry> entries = triggers;
    // Every entry of the type runs: `triggers` is public and may hold several, though AddListener
    // extends only the first.
    for (const Entry& e : entries)
        if (e.eventID == type) e.callback.Invoke(data);
}

}  // namespace platform
