#pragma once
// Toggle: an on/off control flipped by a click, optionally one of a group where one is on at a time;
// ToggleGroup: that group.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/ui/selectable.h"

namespace platform {

class Graphic;
class ToggleGroup;

class Toggle final : public Selectable {
  public:
    // Shown (enabled) while the toggle is on, e.g. a check mark.
    Ref<Graphic> graphic;
    // Raised with the new state whenever it changes.
    Event<bool> onValueChanged;

    bool isOn() const { return _isOn; }
    // In a group that allows no switching off, the last toggle on stays on; turning one on turns the others
    // off.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    ToggleGroup* group() const { return _group.get(); }
    void SetGroup(ToggleGroup* group);

    void Awake() override;
    void Start() override { UpdateGraphic(); }  // references set by a loader are in place by now
    void OnDestroy() override;
    void OnPointerClick(PointerEventData&) override;

  private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void UpdateGraphic();
    bool _isOn = true;
    Ref<ToggleGroup> _group;
};

class ToggleGroup final : public Component {
  public:
    ToggleGroup() = default;
    // Whether clicks may turn every toggle of the group off.
    bool allowSwitchOff = false;

    bool AnyTogglesOn() const;
    std::vector<Toggle*> toggles() const;
    void SetAllTogglesOff();

  private:
    friend class Toggle;
    void Add(Toggle* t);
    void Remove(Toggle* t);
    void TurnOthersOff(Toggle* on, bool notify);
    std::vector<Ref<Toggle>> _toggles;
};

}  // namespace platform
