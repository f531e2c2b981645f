/*
 * Turns anchors, pivot, size and anchored position into a rect and a Transform position, on
 * demand. Reading rect() runs Sync, which takes in any move made directly on the Transform, then
 * reads the parent's rect, so the ancestors sync in turn, and finally places this one. _written
 * holds the Transform position last agreed on, which is how outside moves are told from its own.
 * An enabled root canvas on the object bypasses the anchors and is placed by the Canvas.
 */
#include "platform/ui/recttransform.h"

#include <cmath>

#include <glm/mat4x4.hpp>

#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/kinds.h"

namespace platform {
namespace {
bool Near(glm::vec2 a, glm::vec2 b) {
    return std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f;
}

}  // namespace

RectTransform* RectTransform::parentRectTransform() const {
    const Transform* p = transform()->parent();
    if (!p) return nullptr;
    // The cached rect counts only for the parent it was found under; a new parent or a null
    // reference leads to a fresh search.
    if (p == _parentRtFor)
        if (RectTransform* rt = _parentRt.get()) return rt;
    // A miss is not cached: a parent may gain its RectTransform later.
    RectTransform* rt = uidetail::RectOf(p->gameObject());
    _parentRt = rt;
    _parentRtFor = p;
    return rt;
}

HorizontalLayoutGroup* RectTransform::layoutGroup() const {
    const GameObject* go = gameObject();
    if (_groupFor != go->componentsVersion()) {
        _group = uidetail::LayoutGroupOf(go);
        _groupFor = go->componentsVersion();
    }
    return _group;
}

Canvas* RectTransform::drivingCanvas() const {
    Canvas* c = _canvas.get();
    return (c && c->enabled() && c->isRootCanvas()) ? c : nullptr;
}

glm::vec2 AnchorFraction(TextAnchor a) {
    // The value is read as a cell of a 3 by 3 grid from the top-left: 5 is column 2, row 1, giving
    // (1, 0.5).
    int i = int(a);
    return {float(i % 3) * 0.5f, 1.f - float(i / 3) * 0.5f};
}

void RectTransform::Awake() {
    if (gameObject()->GetComponents<RectTransform>().size() > 1)
        PLOG_WARN("ui", "ui: '" << name() << "' has more than one RectTransform; the first one is used");
}

RectTransform* RectTransform::Ensure(GameObject* go) {
    if (auto* rt = uidetail::RectOf(go)) return rt;
    return go->AddComponent<RectTransform>();
}

GameObject* CreateUIObject(std::string name, Transform* parent) {
    GameObject* go = GameObject::Create(std::move(name), parent);
    go->AddComponent<RectTransform>();
    return go;
}

void RectTransform::SetAnchorMin(glm::vec2 v) {
    TakeTransformMoves();
    _anchorMin = v;
    Write();
}
void RectTransform::SetAnchorMax(glm::vec2 v) {
    TakeTransformMoves();
    _anchorMax = v;
    Write();
}
void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
    TakeTransformMoves();
    _anchorMin = min;
    _anchorMax = max;
    Write();
}
void RectTransform::SetPivot(glm::vec2 v) {
    TakeTransformMoves();
    _pivot = v;
    Write();
}
void RectTransform::SetSizeDelta(glm::vec2 v) {
    TakeTransformMoves();
    _sizeDelta = v;
    Write();
}
void RectTransform::SetSize(glm::vec2 size) {
    Rect p = ParentRect();
    // Stretched anchors already supply part of the size: across the full width of a parent 200
    // wide, a size of 150 stores -50.
    SetSizeDelta(size - (_anchorMax - _anchorMin) * p.size);
}
glm::vec2 RectTransform::anchoredPosition() const {
    TakeTransformMoves();
    return _anchoredPosition;
}
void RectTransform::SetAnchoredPosition(glm::vec2 v) {
    // Taken after the assignment instead, a pending move would be added on top of the new value.
    TakeTransformMoves();
    _anchoredPosition = v;
    Write();
}

Rect RectTransform::ParentRect() const {
    if (RectTransform* p = parentRectTransform()) return p->rect();
    return {};  // no parent rect: anchors collapse onto the parent's origin
}

void RectTransform::TakeTransformMoves() const {
    glm::vec2 local(transform()->localPosition());
    const void* parent = transform()->parent();
    if (!_synced) {
        // First sync: the anchored position is the truth; whatever the Transform held is replaced.
        _synced = true;
        _written = local;
        _lastParent = parent;
        return;
    }
    if (parent != _lastParent) {
        _lastParent = parent;
        if (!Near(local, _written)) {
            // Re-parented keeping the world pose: stay where it is, in the new parent's frame.
            Rect p = ParentRect();
            glm::vec2 a0 = p.min + _anchorMin * p.size, a1 = p.min + _anchorMax * p.size;
            // Place's formula solved for the anchored position: with p.min.x -100 and both anchors
            // 0, a local x of 20 becomes 120.
            _anchoredPosition = local - (a0 + (a1 - a0) * _pivot);
        }
        // Re-parented keeping local values: the anchored position is kept, as a local value.
        _written = local;
        return;
    }
    if (local != _written) {
        // Moving the Transform from 10 to 15 shifts the anchored position by 5, so the next Place
        // keeps the move instead of undoing it.
        _anchoredPosition += local - _written;
        _written = local;
    }
}

void RectTransform::Write() const {
    Sync();
}

Rect RectTransform::Sync() const {
    TakeTransformMoves();
    if (drivingCanvas()) return Place({});
    // One read of the parent's rect per sync: reads walk up the hierarchy.
    return Place(ParentRect());
}

Rect RectTransform::SyncWith(const Rect& parent) const {
    TakeTransformMoves();
    return Place(parent);
}

Rect RectTransform::Place(const Rect& p) const {
    if (Canvas* c = drivingCanvas()) {
        c->ApplyScreen();
        _written = glm::vec2(transform()->localPosition());
        glm::vec2 size = c->size();
        return {-_pivot * size, size};
    }
    // In x, with a parent from -100 to 100, anchors 0 and 1, pivot 0.5, anchored position 10 and
    // size delta -20, local is 10, the size 180 and the rect -90 to 90 around the pivot.
    glm::vec2 a0 = p.min + _anchorMin * p.size, a1 = p.min + _anchorMax * p.size;
    glm::vec2 local = a0 + (a1 - a0) * _pivot + _anchoredPosition;
    glm::vec3 cur = transform()->localPosition();
    if (!Near(glm::vec2(cur), local)) transform()->SetLocalPosition({local.x, local.y, cur.z});
    // Read back rather than copied from `local`: a skipped write leaves the Transform slightly
    // off, and the exact comparison in TakeTransformMoves would count that as a move.
    _written = glm::vec2(transform()->localPosition());
    glm::vec2 size = (a1 - a0) + _sizeDelta;
    return {-_pivot * size, size};
}

void RectTransform::SetDriven(glm::vec2 anchor, glm::vec2 size, glm::vec2 anchoredPosition) {
    // Moves are taken first so that the next sync does not add them to the driven position. The
    // Transform itself is not written until that sync.
    TakeTransformMoves();
    _anchorMin = _anchorMax = anchor;
    _sizeDelta = size;
    _anchoredPosition = anchoredPosition;
}

void RectTransform::Refresh() const {
    Sync();
}

Rect RectTransform::rect() const {
    return Sync();
}

Rect RectTransform::screenRect() const {
    // rect() must come before the matrix is read, because it may move the Transform.
    Rect r = rect();
    const glm::mat4& m = transform()->localToWorldMatrix();
    glm::vec2 lo(INFINITY), hi(-INFINITY);
    // Bits 0 and 1 of i pick the x and y side; the extremes of the four corners bound the rect
    // even when it is rotated.
    for (int i = 0; i < 4; ++i) {
        glm::vec2 c{i & 1 ? r.max().x : r.min.x, i & 2 ? r.max().y : r.min.y};
        glm::vec2 w(m * glm::vec4(c, 0, 1));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    return {lo, hi - lo};
}

glm::vec2 RectTransform::screenCenter() const {
    Rect r = rect();
    return glm::vec2(transform()->localToWorldMatrix() * glm::vec4(r.center(), 0, 1));
}

bool RectTransform::ScreenToLocal(glm::vec2 screen, glm::vec2& local) const {
    const glm::mat4& m = transform()->localToWorldMatrix();
    // The plane's x and y axes on screen; a scale near 0 (a pop-in tween's start) has no inverse.
    glm::vec2 ax(m[0]), ay(m[1]), o(m[3]);
    float det = ax.x * ay.y - ax.y * ay.x;
    if (std::abs(det) < 1e-8f) return false;
    glm::vec2 d = screen - o;
    // Solves d = local.x * ax + local.y * ay: at a uniform scale of 2, det is 4 and d (10, 0)
    // gives (5, 0).
    local = {(d.x * ay.y - d.y * ay.x) / det, (ax.x * d.y - ax.y * d.x) / det};
    return true;
}

bool RectTransform::ContainsScreenPoint(glm::vec2 p) const {
    Rect r = rect();
    glm::vec2 local;
    return ScreenToLocal(p, local) && r.Contains(local);
}

Canvas* RectTransform::canvas() const {
    Canvas* found = nullptr;
    // The walk continues to the top, so the last enabled canvas found is the root one.
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* c = uidetail::CanvasOf(t->gameObject()))
            if (c->enabled()) found = c;
    return found;
}

}  // namespace platform
