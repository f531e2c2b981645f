/*
 * Lays out the visible canvases, finds the control under a screen point and turns pointer events
 * into calls on its handlers. Layout walks each canvas from the root down, so a parent's rect is
 * known before its children need it. Hit tests collect graphics in draw order and search them
 * backwards, so the topmost wins. A press that OnDown accepts leaves a record in _presses under
 * its pointer id, and OnTaken follows that record through moves until the pointer ends.
 */
#include "platform/ui/uisystem.h"

#include <algorithm>

#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/kinds.h"
#include "platform/ui/layoutgroup.h"
#include "platform/ui/recttransform.h"
#include "platform/ui/toggle.h"

namespace platform {
namespace {
// Two views of one component: the Ref tells whether it still lives, and the raw handler pointer
// may be used only after that check.
struct HandlerRef {
    Ref<Component> component;
    APointerHandler* handler;
};

// The enabled pointer handlers of an object, in hearing order.
std::vector<HandlerRef> HandlersOf(const GameObject* go) {
    std::vector<HandlerRef> out;
    // APointerHandler is not a Component, so reaching it takes a dynamic_cast across the bases;
    // the cached kind spares that cost for components that are no handlers.
    for (auto& c : go->components())
        if (!c->destroyPending() && c->enabled() && uidetail::KindOf(c.get()).handler)
            out.push_back({c.get(), dynamic_cast<APointerHandler*>(c.get())});
    std::stable_sort(out.begin(), out.end(), [](const HandlerRef& a, const HandlerRef& b) {
        return a.handler->handlerOrder() < b.handler->handlerOrder();
    });
    return out;
}

// Works on a list taken beforehand, so a handler may add or remove components without upsetting
// the loop.
template <class F>
void Send(const GameObject* go, F&& f) {
    for (HandlerRef& h : HandlersOf(go))
        // A handler destroyed or switched off by an earlier one hears nothing more.
        if (Component* c = h.component.get(); c && c->isActiveAndEnabled()) f(*h.handler);
}

// An object's own graphics come before its children's, which puts children on top. An inactive
// object hides its whole subtree.
void CollectInto(const GameObject* go, std::vector<Graphic*>& out) {
    if (!go->activeInHierarchy()) return;
    for (auto& c : go->components())
        if (!c->destroyPending() && uidetail::KindOf(c.get()).graphic)
            if (auto* g = static_cast<Graphic*>(c.get()); g->isDrawn()) out.push_back(g);
    for (Transform* t : go->transform()->children()) CollectInto(t->gameObject(), out);
}

}  // namespace

// Top down, each rect placed in its parent's rect just computed: one sync per object.
void UISystem::LayoutTree(GameObject* go, const Rect* parentRect) {
    // Stays an empty rect at the origin when the object has no RectTransform, and its children are
    // then placed against that.
    Rect own;
    RectTransform* rt = uidetail::RectOf(go);
    if (rt) own = parentRect ? rt->SyncWith(*parentRect) : rt->rect();
    if (!go->activeInHierarchy()) return;  // hidden parts are brought in line when they are read
    auto* group = rt ? rt->layoutGroup() : uidetail::LayoutGroupOf(go);
    if (group && group->enabled()) group->ArrangeIn(own, false);  // the children are placed just below
    for (Transform* t : go->transform()->children()) LayoutTree(t->gameObject(), &own);
}

namespace {

bool HasHandler(const GameObject* go) {
    for (auto& c : go->components())
        if (!c->destroyPending() && c->enabled() && uidetail::KindOf(c.get()).handler) return true;
    return false;
}
}  // namespace

class UISystem::Receiver final : public APointerReceiver {
  public:
    explicit Receiver(UISystem& ui) : _ui(ui) {}
    bool TakePointer(const PointerEvent& down) override { return _ui.OnDown(down); }
    void OnTakenPointer(const PointerEvent& e) override { _ui.OnTaken(e); }

  private:
    UISystem& _ui;
};

UISystem::UISystem(Engine& engine) : _engine(engine), _receiver(std::make_shared<Receiver>(*this)) {
    engine.System<Input>().AddReceiver(_receiver);
    // Laying out at once keeps hit tests from using rects of the old screen size until the next
    // phase. The listener captures this, so the destructor has to remove it.
    _resizeListener = engine.onScreenResize.AddListener([this](int, int) { UpdateLayout(); });
}

UISystem::~UISystem() {
    _engine.onScreenResize.RemoveListener(_resizeListener);
}

void UISystem::OnPhase(Phase, float) {
    UpdateLayout();
}

// Registering twice has no effect. The order of registration settles which of two canvases with
// equal sortingOrder is lower.
void UISystem::Register(Canvas* canvas) {
    if (std::find(_canvases.begin(), _canvases.end(), Ref<Canvas>(canvas)) == _canvases.end())
        _canvases.push_back(canvas);
}

void UISystem::Unregister(Canvas* canvas) {
    std::erase_if(_canvases, [canvas](const Ref<Canvas>& r) { return !r || r.get() == canvas; });
}

std::vector<Canvas*> UISystem::canvases() const {
    std::vector<Canvas*> out;
    for (const Ref<Canvas>& r : _canvases)
        if (Canvas* c = r.get(); c && c->isVisible()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

void UISystem::CollectGraphics(const Canvas* canvas, std::vector<Graphic*>& out) {
    CollectInto(canvas->gameObject(), out);
}

std::vector<Graphic*> UISystem::DrawList() const {
    std::vector<Graphic*> out;
    for (Canvas* c : canvases()) CollectGraphics(c, out);
    return out;
}

void UISystem::UpdateLayout() {
    std::erase_if(_canvases, [](const Ref<Canvas>& r) { return !r; });
    for (Canvas* c : canvases()) LayoutTree(c->gameObject(), nullptr);
}

// One refusing handler makes the whole control refuse, and an object without enabled handlers is
// no control.
bool UISystem::IsInteractableControl(const GameObject* go) {
    if (!go || !go->activeInHierarchy()) return false;
    auto handlers = HandlersOf(go);
    if (handlers.empty()) return false;
    for (HandlerRef& h : handlers)
        if (!h.handler->AcceptsPointer()) return false;
    return true;
}

// The topmost graphic hit ends the search even when it belongs to no control, so a plain image on
// a canvas of order 10 blocks a button beneath it on a canvas of order 0.
UISystem::Hit UISystem::Raycast(glm::vec2 screen) const {
    Hit hit;
    auto list = canvases();
    for (auto ci = list.rbegin(); ci != list.rend() && !hit.graphic; ++ci) {
        std::vector<Graphic*> graphics;
        CollectGraphics(*ci, graphics);
        for (auto gi = graphics.rbegin(); gi != graphics.rend(); ++gi) {
            Graphic* g = *gi;
            if (!g->raycastTarget || !g->rectTransform()->ContainsScreenPoint(screen)) continue;
            hit.graphic = g;
            break;
        }
        if (!hit.graphic) continue;
        // The nearest control at or above the graphic, within its canvas.
        for (Transform* t = hit.graphic->transform(); t; t = t->parent()) {
            if (HasHandler(t->gameObject())) {
                hit.control = t->gameObject();
                break;
            }
            // Tested after the handler check, so a handler on the canvas object itself still
            // counts.
            if (t == (*ci)->transform()) break;
        }
    }
    hit.interactable = IsInteractableControl(hit.control);
    return hit;
}

bool UISystem::OnDown(const PointerEvent& e) {
    Hit hit = Raycast(e.position);
    if (!hit.control || !hit.interactable) return false;
    Press& p = _presses[e.pointerId];
    p.control = hit.control;
    p.data = {};
    p.data.pointerId = e.pointerId;
    p.data.position = p.data.pressPosition = e.position;
    p.data.pressObject = hit.control;
    PLOG_DEBUG("ui", "ui: pointer " << e.pointerId << " pressed '" << hit.control->name() << "'");
    // Handlers get a copy: what one changes is seen by the next, but not by the stored press.
    PointerEventData data = p.data;
    Send(hit.control, [&](APointerHandler& h) { h.OnPointerDown(data); });
    return true;
}

void UISystem::OnTaken(const PointerEvent& e) {
    auto it = _presses.find(e.pointerId);
    if (it == _presses.end()) return;
    Press& p = it->second;
    // The delta must be taken before the position is overwritten: from (100, 50) to (110, 50) it
    // is (10, 0), and the other way round it would be zero.
    p.data.delta = e.position - p.data.position;
    p.data.position = e.position;
    // Copied out because p dies with the erase below, and handlers may change _presses.
    Ref<GameObject> control = p.control;
    PointerEventData data = p.data;
    if (e.phase == PointerPhase::Move) {
        if (GameObject* go = control.get(); go && IsInteractableControl(go))
            Send(go, [&](APointerHandler& h) { h.OnDrag(data); });
        return;
    }
    _presses.erase(it);
    GameObject* go = control.get();
    if (!go || !go->activeInHierarchy()) return;
    // The release is sent even to a control that has stopped being interactable, so its pressed
    // state clears; only the click asks for that again.
    Send(go, [&](APointerHandler& h) { h.OnPointerUp(data); });
    if (e.phase != PointerPhase::Up) return;
    // Looked up again, since a handler of the release may have destroyed the control.
    go = control.get();
    if (!go || !IsInteractableControl(go)) return;
    // A click needs the release over the same control; sliding off and letting go cancels it.
    if (Raycast(e.position).control != go) return;
    PLOG_DEBUG("ui", "ui: click on '" << go->name() << "'");
    // Raised for buttons and toggles only, before their own handlers act on the click.
    if (go->GetComponent<Button>() || go->GetComponent<Toggle>()) onClick.Invoke(go);
    Send(go, [&](APointerHandler& h) { h.OnPointerClick(data); });
}

GameObject* UISystem::FindControlObject(std::string_view name) const {
    GameObject* found = nullptr;
    // Canvases bottom first and objects in draw order: the last match is the topmost.
    std::function<void(GameObject*)> walk = [&](GameObject* go) {
        if (!go->activeInHierarchy()) return;
        if (go->name() == name && HasHandler(go)) found = go;
        for (Transform* t : go->transform()->children()) walk(t->gameObject());
    };
    for (Canvas* c : canvases()) walk(c->gameObject());
    return found;
}

std::optional<glm::vec2> UISystem::FindControl(std::string_view name) const {
    GameObject* go = FindControlObject(name);
    if (!go) return std::nullopt;
    // Ensure adds a RectTransform if the control has none, so this lookup can change the object.
    return RectTransform::Ensure(go)->screenCenter();
}

bool UISystem::ClickByName(std::string_view name, int pointerId) {
    auto at = FindControl(name);
    PLOG_FAIL_COND_V(!at, false, "ui", "ui: click: no active control named '" << name << "'");
    // The tap takes the ordinary input path, so whatever covers the control's centre receives it.
    // True means that the tap was sent, not that the control clicked.
    _engine.System<Input>().Tap(*at, pointerId);
    return true;
}

// Null both when the pointer holds no press and when the pressed control is gone.
GameObject* UISystem::pressedControl(int pointerId) const {
    auto it = _presses.find(pointerId);
    return it == _presses.end() ? nullptr : it->second.control.get();
}

}  // namespace platform
