/*
 * Flips an on/off state by click or from code and keeps a group to one toggle on at a time.
 * Changes go through Set, which may refuse to switch off the group's last one, then stores the
 * state, updates the graphic, switches the others off and raises the event last. Toggle and group
 * refer to each other, so joining and leaving go through SetGroup and OnDestroy, which keep the
 * group's list in step.
 */
#include "platform/ui/toggle.h"

#include <algorithm>

#include "platform/ui/graphic.h"

namespace platform {

void Toggle::Awake() {
    Selectable::Awake();
    UpdateGraphic();
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = _group.get()) g->Remove(this);
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = _group.get()) old->Remove(this);
    _group = group;
    if (group) {
        group->Add(this);
        // The newcomer wins: a toggle that joins while on switches the others off, and they raise
        // their events.
        if (_isOn) group->TurnOthersOff(this, true);
    }
}

void Toggle::SetIsOn(bool on) {
    Set(on, true);
}
void Toggle::SetIsOnWithoutNotify(bool on) {
    Set(on, false);
}

void Toggle::Set(bool on, bool notify) {
    ToggleGroup* g = _group.get();
    if (!on && _isOn && g && !g->allowSwitchOff) {
        // The group keeps one toggle on: the last one on cannot be switched off.
        bool othersOn = false;
        for (Toggle* t : g->toggles()) othersOn |= t != this && t->_isOn;
        // Refused without an event or a change of graphic.
        if (!othersOn) return;
    }
    if (on == _isOn) return;
    // Stored before any listener runs, so listeners of the toggles going off already find this one
    // on.
    _isOn = on;
    UpdateGraphic();
    if (on && g) g->TurnOthersOff(this, notify);
    if (notify) onValueChanged.Invoke(_isOn);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) SetIsOn(!_isOn);
}

void Toggle::UpdateGraphic() {
    if (Graphic* g = graphic.get()) g->SetEnabled(_isOn);
}

bool ToggleGroup::AnyTogglesOn() const {
    for (Toggle* t : toggles())
        if (t->isOn()) return true;
    return false;
}

std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    for (const Ref<Toggle>& r : _toggles)
        if (Toggle* t = r.get()) out.push_back(t);
    return out;
}

void ToggleGroup::SetAllTogglesOff() {
    bool saved = allowSwitchOff;
    // Lifts the rule for the loop, since Set would otherwise refuse the last toggle.
    allowSwitchOff = true;
    for (Toggle* t : toggles()) t->SetIsOn(false);
    allowSwitchOff = saved;
}

void ToggleGroup::Add(Toggle* t) {
    // References to destroyed toggles are dropped here and in Remove.
    std::erase_if(_toggles, [](const Ref<Toggle>& r) { return !r; });
    if (std::find(_toggles.begin(), _toggles.end(), Ref<Toggle>(t)) == _toggles.end()) _toggles.push_back(t);
}

void ToggleGroup::Remove(Toggle* t) {
    std::erase_if(_toggles, [t](const Ref<Toggle>& r) { return !r || r.get() == t; });
}

void ToggleGroup::TurnOthersOff(Toggle* on, bool notify) {
    for (Toggle* t : toggles())
        if (t != on && t->_isOn) {
            // Written directly, without Set: the group's rule needs no check because the toggle
            // passed in is on.
            t->_isOn = false;
            t->UpdateGraphic();
            if (notify) t->onValueChanged.Invoke(false);
        }
}

}  // namespace platform
