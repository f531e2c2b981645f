/*
 * Holds a number within a range and converts between it, a 0 to 1 fraction and a place along the
 * slider's rect. Pointer input becomes a fraction, then a value, and ends in Set like every other
 * change; Set constrains, stores, moves the fill and handle, and raises the event last. Changing
 * the range or the rounding passes the current value through Set again, so it can change the value
 * and notify too.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/ui/recttransform.h"

namespace platform {

float Slider::Constrain(float v) const {
    // Caught before the clamp, which would let NaN through; NaN also differs from itself, so every
    // later Set would count as a change.
    if (std::isnan(v)) {
        PLOG_WARN("ui", "ui: slider '" << name() << "' was given NaN; kept at its minimum");
        v = _min;
    }
    // std::clamp needs its bounds in order, and the range may be reversed, or briefly so while the
    // two ends are set one after the other.
    v = std::clamp(v, std::min(_min, _max), std::max(_min, _max));
    if (_whole) v = std::round(v);
    return v;
}

void Slider::Set(float v, bool notify) {
    float c = Constrain(v);
    bool changed = c != _value;
    _value = c;
    // Runs even for an unchanged value, since the range may have moved: 5 in 0 to 10 sits at 0.5,
    // in 0 to 20 at 0.25.
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(_value);
}

void Slider::SetValue(float v) {
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}
void Slider::SetMinValue(float v) {
    _min = v;
    Set(_value, true);
}
void Slider::SetMaxValue(float v) {
    _max = v;
    Set(_value, true);
}
void Slider::SetWholeNumbers(bool v) {
    _whole = v;
    Set(_value, true);
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero.
    if (_max == _min) return 0.f;
    return std::clamp((_value - _min) / (_max - _min), 0.f, 1.f);
}

void Slider::SetNormalizedValue(float t) {
    SetValue(_min + (_max - _min) * std::clamp(t, 0.f, 1.f));
}

void Slider::Awake() {
    Selectable::Awake();
    UpdateVisuals();
}

void Slider::SetFromPointer(const PointerEventData& e) {
    if (!draggable || !IsInteractable()) return;
    RectTransform* rt = RectTransform::Ensure(gameObject());
    glm::vec2 local;
    if (!rt->ScreenToLocal(e.position, local)) return;
    Rect r = rt->rect();
    bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    float extent = vertical ? r.height() : r.width();
    if (extent <= 0.f) return;
    // The local point is relative to the pivot, so the rect's lower corner is taken off first.
    // With width 200 and a centred pivot, min.x is -100 and a press at 50 gives 150 / 200 = 0.75,
    // or 0.25 for RightToLeft.
    float t = vertical ? (local.y - r.min.y) / extent : (local.x - r.min.x) / extent;
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1.f - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    SetFromPointer(e);
}

void Slider::OnDrag(PointerEventData& e) {
    SetFromPointer(e);
}

void Slider::UpdateVisuals() {
    float t = normalizedValue();
    bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    int axis = vertical ? 1 : 0;
    if (RectTransform* fill = fillRect.get()) {
        glm::vec2 lo = fill->anchorMin(), hi = fill->anchorMax();
        // Only the anchors on the slider's axis change. At t = 0.3 the fill spans 0 to 0.3, or 0.7
        // to 1 when reversed.
        lo[axis] = reversed ? 1.f - t : 0.f;
        hi[axis] = reversed ? 1.f : t;
        fill->SetAnchors(lo, hi);
    }
    if (RectTransform* handle = handleRect.get()) {
        glm::vec2 lo = handle->anchorMin(), hi = handle->anchorMax();
        lo[axis] = hi[axis] = reversed ? 1.f - t : t;
        handle->SetAnchors(lo, hi);
    }
}

}  // namespace platform
