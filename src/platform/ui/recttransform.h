#pragma once
// RectTransform: the rectangle of a UI object inside its parent's rectangle (anchors, pivot, anchored
// position, size), sitting next to the object's Transform.
//
// The Transform stays the truth for where the object is drawn: the RectTransform writes the pivot's
// position into the Transform's local position, in the parent's units. Under a screen-space Canvas the
// canvas's own Transform carries the scale factor and stands at the screen centre, so a UI object's world
// position is its pivot in screen pixels (y up) and tweens of position, scale and rotation act on UI
// as on anything else.
//
// Moves made on the Transform (a tween, code setting position) are taken into the anchored position the
// next time the rect is read or laid out, by the difference from what the RectTransform last wrote.
// Changing the parent's size keeps the anchored position and moves the pivot with the anchors.
#include <glm/vec2.hpp>

#include "platform/core/component.h"

namespace platform {

class Canvas;
class HorizontalLayoutGroup;
class GameObject;

// Where content sits in a rect: texts' alignment and layout groups' child alignment.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
// The anchor as fractions: x 0 left .. 1 right, y 0 bottom .. 1 top.
glm::vec2 AnchorFraction(TextAnchor a);

// An axis-aligned rectangle: position of its lower-left corner and its size.
struct Rect {
    glm::vec2 min{0};
    glm::vec2 size{0};
    glm::vec2 max() const { return min + size; }
    glm::vec2 center() const { return min + size * 0.5f; }
    float width() const { return size.x; }
    float height() const { return size.y; }
    bool Contains(glm::vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
    bool operator==(const Rect&) const = default;
};

class RectTransform final : public Component {
  public:
    RectTransform() = default;

    // Fractions of the parent's rect; equal anchors pin a point, different ones stretch.
    glm::vec2 anchorMin() const { return _anchorMin; }
    void SetAnchorMin(glm::vec2 v);
    glm::vec2 anchorMax() const { return _anchorMax; }
    void SetAnchorMax(glm::vec2 v);
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    // The point of the own rect that sits at the anchored position, as a fraction of the size.
    glm::vec2 pivot() const { return _pivot; }
    void SetPivot(glm::vec2 v);
    // Offset of the pivot from the anchors' reference point, in the parent's units.
    glm::vec2 anchoredPosition() const;
    void SetAnchoredPosition(glm::vec2 v);
    // Size beyond the span of the anchors (the size itself when the anchors meet).
    glm::vec2 sizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(glm::vec2 v);
    // Sets the size on the axis, keeping the anchors (adjusts sizeDelta).
    void SetSize(glm::vec2 size);

    // The rect in its own units, relative to the pivot (min = -pivot * size).
    Rect rect() const;
    // The rect on screen in pixels, y up (the bounds of its corners when rotated).
    Rect screenRect() const;
    glm::vec2 screenCenter() const;
    // Whether a screen point (pixels, y up) is inside the rect, rotation and scale included.
    bool ContainsScreenPoint(glm::vec2 p) const;
    // A screen point in this rect's own units (relative to the pivot); false when the scale is degenerate.
    bool ScreenToLocal(glm::vec2 screen, glm::vec2& local) const;

    // Brings the Transform in line with the anchors and the parent's rect (reads do it themselves).
    void Refresh() const;

    // The root canvas this rect is drawn on, or null.
    Canvas* canvas() const;

    // The object's RectTransform, added when missing.
    static RectTransform* Ensure(GameObject* go);

    void Awake() override;

  private:
    friend class Canvas;
    friend class HorizontalLayoutGroup;
    friend class UISystem;
    Rect ParentRect() const;
    RectTransform* parentRectTransform() const;
    HorizontalLayoutGroup* layoutGroup() const;
    Canvas* drivingCanvas() const;
    // Sync against a parent rect the caller already has (the top-down layout pass).
    Rect SyncWith(const Rect& parent) const;
    Rect Place(const Rect& parent) const;
    // Layout groups set a child's rect without laying it out; the pass places it next.
    void SetDriven(glm::vec2 anchor, glm::vec2 size, glm::vec2 anchoredPosition);
    void TakeTransformMoves() const;
    void Write() const;
    Rect Sync() const;  // takes Transform moves, writes the Transform, returns the own rect

    glm::vec2 _anchorMin{0.5f}, _anchorMax{0.5f}, _pivot{0.5f};
    mutable glm::vec2 _anchoredPosition{0};
    glm::vec2 _sizeDelta{100, 100};
    // The local position last written to the Transform; a difference found later is a move made there.
    mutable glm::vec2 _written{0};
    mutable bool _synced = false;
    mutable const void* _lastParent = nullptr;
    // The parent's RectTransform, looked up again when the parent changes or it dies.
    mutable Ref<RectTransform> _parentRt;
    mutable const Transform* _parentRtFor = nullptr;
    // The object's layout group (or none), found again only when its components change: the layout pass
    // then reads no component of an object but its Transform and this.
    mutable HorizontalLayoutGroup* _group = nullptr;
    mutable uint32_t _groupFor = ~0u;
    // A Canvas on this object (it tells us), which drives the rect when it is a root canvas.
    Ref<Canvas> _canvas;
};

// A new object with a RectTransform, under `parent` (or a root).
GameObject* CreateUIObject(std::string name, Transform* parent = nullptr);

}  // namespace platform
