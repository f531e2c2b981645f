#pragma once
// UISystem: the engine system behind the canvases: lays them out each frame, finds what a screen point
// hits, sends presses to controls, and finds controls by name for scripts and bots.
//
// Pointers: a pointer that goes down on the topmost pointer-hit graphic (raycastTarget, drawn) is offered
// to the nearest control at or above that graphic's object. If that control is interactable (every
// enabled pointer handler on it accepts), the UI takes the pointer: the control hears the down, each move
// as a drag and the up; a click follows the up when the pointer is released over the same control and it
// is still interactable and active. Anything else (no control hit, a control not interactable) leaves the
// pointer to the gestures. On one object the control's own handling runs first, then its EventTriggers.
//
// Draw order: root canvases by sortingOrder (then by creation), inside a canvas depth first, a parent
// before its children and siblings in order; later is on top. Pointers test the reverse order.
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/engine.h"
#include "platform/core/event.h"
#include "platform/input/pointer.h"
#include "platform/ui/pointerhandler.h"

namespace platform {

class Canvas;
class Graphic;
struct Rect;

class UISystem final : public ISystem {
  public:
    explicit UISystem(Engine& engine);
    ~UISystem() override;
    // The layout pass runs before Input delivers pointers and again before the renderer draws.
    unsigned phases() const override { return unsigned(Phase::Input) | unsigned(Phase::Render); }
    int order() const override { return -200; }
    void OnPhase(Phase phase, float dt) override;

    void Register(Canvas* canvas);
    void Unregister(Canvas* canvas);

    // Visible root canvases, bottom first.
    std::vector<Canvas*> canvases() const;
    // Every drawn graphic of the visible canvases, in draw order (bottom first).
    std::vector<Graphic*> DrawList() const;
    static void CollectGraphics(const Canvas* canvas, std::vector<Graphic*>& out);

    // Brings every canvas, rect and layout group in line with the screen and the hierarchy.
    void UpdateLayout();

    struct Hit {
        Graphic* graphic = nullptr;     // topmost pointer-hit graphic under the point
        GameObject* control = nullptr;  // the nearest control at or above it, if any
        bool interactable = false;      // the control would take a press now
    };
    Hit Raycast(glm::vec2 screen) const;
    static bool IsInteractableControl(const GameObject* go);

    // The active control whose object is named `name` (the topmost when several are), or null.
    GameObject* FindControlObject(std::string_view name) const;
    // Its rect's centre in screen pixels (y up).
    std::optional<glm::vec2> FindControl(std::string_view name) const;
    // Taps the centre of that control through Input (down and up at the next Input phase); false, with a
    // log line, when no active control has the name.
    bool ClickByName(std::string_view name, int pointerId = kScriptPointerId);

    // The control a held pointer pressed, or null.
    GameObject* pressedControl(int pointerId) const;

    // Raised for every click of a pointer on a button or a toggle, before the control hears it (a click
    // sound, say); a key that acts as a tap calls the button itself and raises nothing.
    Event<GameObject*> onClick;

  private:
    class Receiver;
    struct Press {
        Ref<GameObject> control;
        PointerEventData data;
    };
    static void LayoutTree(GameObject* go, const Rect* parentRect);
    bool OnDown(const PointerEvent& e);
    void OnTaken(const PointerEvent& e);

    Engine& _engine;
    std::vector<Ref<Canvas>> _canvases;
    std::shared_ptr<Receiver> _receiver;
    std::unordered_map<int, Press> _presses;
    int _resizeListener = 0;
};

}  // namespace platform
