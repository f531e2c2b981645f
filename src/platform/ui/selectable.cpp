/*
 * Tracks whether a control is usable and pressed, and turns that into the tint of its face. The
 * state is worked out on each call from the flags and the object's activity, so nothing has to be
 * refreshed when either changes. Control and graphic point at each other, and SetTargetGraphic
 * keeps both ends in step.
 */
#include "platform/ui/selectable.h"

#include "platform/core/gameobject.h"
#include "platform/ui/graphic.h"
#include "platform/ui/recttransform.h"

namespace platform {

void Selectable::Awake() {
    RectTransform::Ensure(gameObject());
    // A target set before Awake is kept.
    if (!_target) SetTargetGraphic(GetComponent<Graphic>());
}

void Selectable::SetInteractable(bool value) {
    _interactable = value;
    // A press held while the control turns off is forgotten; its release will not click.
    if (!value) _pressed = false;
}

Graphic* Selectable::targetGraphic() const {
    return _target.get();
}

void Selectable::SetTargetGraphic(Graphic* g) {
    // The old graphic is released only if it still names this control; another one may have
    // claimed it since.
    if (Graphic* old = _target.get(); old && old->_tintSource == this) old->_tintSource.reset();
    _target = g;
    if (g) g->_tintSource = this;
}

Selectable::State Selectable::state() const {
    // Disabled wins over a held press.
    if (!IsInteractable()) return State::Disabled;
    return _pressed ? State::Pressed : State::Normal;
}

Color Selectable::currentTint() const {
    switch (state()) {
        case State::Normal:
            return normalColor;
        case State::Pressed:
            return pressedColor;
        case State::Disabled:
            return disabledColor;
    }
    return normalColor;
}

}  // namespace platform
