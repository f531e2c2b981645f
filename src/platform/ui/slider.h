#pragma once
// Slider: a value between a minimum and a maximum, shown by a fill and a handle, set by pressing and
// dragging along the slider's rect.
#include "platform/core/event.h"
#include "platform/ui/selectable.h"

namespace platform {

class RectTransform;

class Slider final : public Selectable {
  public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    Direction direction = Direction::LeftToRight;
    // Whether presses and drags set the value; a slider that is only a gauge sets it false.
    bool draggable = true;
    // Stretched from the start to the value (its anchors are set along the direction).
    Ref<RectTransform> fillRect;
    // Anchored at the value.
    Ref<RectTransform> handleRect;
    // Raised with the new value whenever a change (from code or the pointer) alters it.
    Event<float> onValueChanged;

    float minValue() const { return _min; }
    void SetMinValue(float v);
    float maxValue() const { return _max; }
    void SetMaxValue(float v);
    // Values are rounded to whole numbers.
    bool wholeNumbers() const { return _whole; }
    void SetWholeNumbers(bool v);
    float value() const { return _value; }
    // Clamped to the range (and rounded with wholeNumbers); raises onValueChanged when it changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    void Awake() override;
    void Start() override { UpdateVisuals(); }  // references set by a loader are in place by now
    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;

  private:
    float Constrain(float v) const;
    void Set(float v, bool notify);
    void SetFromPointer(const PointerEventData& e);
    void UpdateVisuals();

    float _min = 0, _max = 1, _value = 0;
    bool _whole = false;
};

}  // namespace platform
