/*
 * Turns the screen's safe area into a canvas scale and size, and fits a canvas's rect and
 * Transform to that area. scaleFactor is the base: size divides the safe area by it, and
 * ApplyScreen writes both results out. The scale is worked out on demand and kept until its inputs
 * change. Awake links the rect to its canvas and registers with the UISystem; OnDestroy undoes
 * both.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/ui/kinds.h"
#include "platform/ui/recttransform.h"
#include "platform/ui/uisystem.h"

namespace platform {

namespace {
// The screen less its safe-area insets, in pixels, and where that rect's centre lies.
glm::vec2 SafeSize(const Engine& e) {
    const SafeArea& a = e.safeArea();
    return {float(std::max(e.screenWidth() - a.left - a.right, 1)),
            float(std::max(e.screenHeight() - a.top - a.bottom, 1))};
}
glm::vec2 SafeCentre(const Engine& e) {
    const SafeArea& a = e.safeArea();
    return glm::vec2(float(a.left), float(a.bottom)) + SafeSize(e) * 0.5f;
}
}  // namespace

float Canvas::scaleFactor() const {
    Engine& e = gameObject()->scene()->engine();
    glm::vec2 safe = SafeSize(e);
    float w = safe.x, h = safe.y;
    if (w <= 0 || h <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.f;
    glm::vec4 inputs(w, h, referenceResolution);
    // The stored inputs start at -1, which the check above rules out for real ones, so the first
    // call always computes.
    if (inputs == _scaleInputs && matchWidthOrHeight == _matchInput) return _scale;
    float t = std::clamp(matchWidthOrHeight, 0.f, 1.f);
    float lw = std::log2(w / referenceResolution.x), lh = std::log2(h / referenceResolution.y);
    _scaleInputs = inputs;
    _matchInput = matchWidthOrHeight;
    // With a 1248x2688 reference and a 1248x1344 safe area, lw is 0 and lh is -1: t = 1 gives 0.5,
    // t = 0.5 about 0.71.
    _scale = std::exp2(lw + (lh - lw) * t);
    return _scale;
}

glm::vec2 Canvas::size() const {
    return SafeSize(gameObject()->scene()->engine()) / scaleFactor();
}

bool Canvas::isRootCanvas() const {
    // The walk starts at the parent, so a canvas never counts itself, and disabled canvases above
    // are passed over.
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* c = uidetail::CanvasOf(t->gameObject()))
            if (c->enabled()) return false;
    return true;
}

bool Canvas::isVisible() const {
    return isActiveAndEnabled() && isRootCanvas();
}

RectTransform* Canvas::rectTransform() const {
    return RectTransform::Ensure(gameObject());
}

void Canvas::Awake() {
    RectTransform::Ensure(gameObject())->_canvas = this;
    gameObject()->scene()->engine().System<UISystem>().Register(this);
}

void Canvas::OnDestroy() {
    // The link is cleared only if it still points here, so another canvas's link survives.
    if (RectTransform* rt = uidetail::RectOf(gameObject()); rt && rt->_canvas == this) rt->_canvas.reset();
    if (auto* ui = gameObject()->scene()->engine().FindSystem<UISystem>()) ui->Unregister(this);
}

void Canvas::ApplyScreen() const {
    Engine& e = gameObject()->scene()->engine();
    RectTransform* rt = uidetail::RectOf(gameObject());
    float s = scaleFactor();
    if (rt) {
        rt->_anchorMin = rt->_anchorMax = glm::vec2(0);
        rt->_pivot = glm::vec2(0.5f);
        rt->_anchoredPosition = glm::vec2(0);
        rt->_sizeDelta = size();
    }
    Transform* t = transform();
    glm::vec3 center(SafeCentre(e), 0.f);
    // Written only on change: systems watch the Transform's version.
    if (glm::vec3 p = t->position();
        std::abs(p.x - center.x) > 1e-4f || std::abs(p.y - center.y) > 1e-4f || std::abs(p.z) > 1e-4f)
        t->SetPosition(center);
    if (t->rotation() != glm::quat(1, 0, 0, 0)) t->SetRotation(glm::quat(1, 0, 0, 0));
    glm::vec3 parentScale = t->parent() ? t->parent()->lossyScale() : glm::vec3(1);
    glm::vec3 want(s);
    // Dividing by the parent's scale cancels it: s = 0.5 under a parent scale of 2 gives 0.25. A
    // parent axis near zero takes s itself, avoiding a division by zero.
    for (int i = 0; i < 3; ++i) want[i] = std::abs(parentScale[i]) > 1e-8f ? s / parentScale[i] : s;
    glm::vec3 cur = t->localScale();
    if (std::abs(cur.x - want.x) > 1e-6f || std::abs(cur.y - want.y) > 1e-6f ||
        std::abs(cur.z - want.z) > 1e-6f)
        t->SetLocalScale(want);
}

}  // namespace platform
