/*
 * Lays out the active children that have a RectTransform in two passes: the first settles each
 * size and the total width, the second positions them from left to right. Arrange syncs its own
 * rect first; ArrangeIn trusts the one it is given.
 */
#include "platform/ui/layoutgroup.h"

#include <vector>

#include "platform/core/gameobject.h"
#include "platform/core/transform.h"
#include "platform/ui/kinds.h"

namespace platform {

void HorizontalLayoutGroup::Awake() {
    RectTransform::Ensure(gameObject());
}

void HorizontalLayoutGroup::Arrange() {
    ArrangeIn(RectTransform::Ensure(gameObject())->rect());
}

void HorizontalLayoutGroup::ArrangeIn(const Rect& r, bool placeChildren) {
    std::vector<RectTransform*>& kids = _kids;
    kids.clear();
    for (Transform* c : transform()->children())
        if (c->gameObject()->activeSelf())
            if (auto* rt = uidetail::RectOf(c->gameObject())) kids.push_back(rt);
    if (kids.empty()) return;

    float innerW = r.width() - padding.left - padding.right;
    float innerH = r.height() - padding.top - padding.bottom;
    float n = float(kids.size());
    // Three children in an inner width of 320 with spacing 10 get (320 - 20) / 3 = 100 each.
    float share = (innerW - spacing * (n - 1)) / n;

    std::vector<glm::vec2>& sizes = _sizes;
    sizes.clear();
    float total = spacing * (n - 1);
    for (RectTransform* k : kids) {
        glm::vec2 s = k->sizeDelta();
        // A child anchored across its parent would change size with it: its current size is what it keeps.
        if (k->anchorMin() != k->anchorMax()) s = k->rect().size;
        if (childControlWidth) s.x = share;
        if (childControlHeight) s.y = innerH;
        sizes.push_back(s);
        total += s.x;
    }
    glm::vec2 align = AnchorFraction(childAlignment);  // x: 0 left .. 1 right; y: 1 top .. 0 bottom
    // A row wider than the inner width makes the difference negative, so a centred one spills over
    // both sides.
    float x = padding.left + (innerW - total) * align.x;
    for (size_t i = 0; i < kids.size(); ++i) {
        RectTransform* k = kids[i];
        glm::vec2 s = sizes[i];
        float yFromTop = padding.top + (innerH - s.y) * (1.f - align.y);
        glm::vec2 p = k->pivot();
        // The position is the pivot's, from the parent's top-left with y negative downwards: a
        // child 100 wide with pivot 0.5 at x 10 gets 60.
        k->SetDriven({0, 1}, s, {x + s.x * p.x, -(yFromTop + s.y * (1.f - p.y))});
        if (placeChildren) k->SyncWith(r);
        x += s.x + spacing;
    }
}

}  // namespace platform
