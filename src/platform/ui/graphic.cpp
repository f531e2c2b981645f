/*
 * Ties a graphic to its object's RectTransform, created in Awake if absent, and works out its
 * tinted colour and an image's fill amount.
 */
#include "platform/ui/graphic.h"

#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/ui/recttransform.h"
#include "platform/ui/selectable.h"

namespace platform {

RectTransform* Graphic::rectTransform() const {
    return RectTransform::Ensure(gameObject());
}

Canvas* Graphic::canvas() const {
    return rectTransform()->canvas();
}

void Graphic::Awake() {
    RectTransform::Ensure(gameObject());
}

Color Graphic::drawColor() const {
    Color c = color;
    // A tint source that now targets another graphic is ignored, leaving the plain colour.
    if (Selectable* s = _tintSource.get(); s && s->targetGraphic() == this) {
        Color t = s->currentTint();
        c = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
    }
    return c;
}

void Image::SetFillAmount(float value) {
    // NaN is caught first because std::clamp would return it unchanged.
    if (std::isnan(value)) {
        PLOG_WARN("ui", "ui: fill amount NaN on '" << name() << "' read as 0");
        value = 0.f;
    }
    _fillAmount = std::clamp(value, 0.f, 1.f);
}

}  // namespace platform
