#include "platform/ui/kinds.h"

#include <cstdint>

#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layoutgroup.h"
#include "platform/ui/pointerhandler.h"
#include "platform/ui/recttransform.h"

namespace platform::uidetail {

const Kind& KindOf(const Component* c) {
    // An open-addressed table keyed by the type_info's address (a type seen under two addresses just
    // takes two slots). The UI runs on the main thread only.
    struct Slot {
        const std::type_info* type = nullptr;
        Kind kind;
    };
    constexpr size_t kSlots = 512;  // far more than the component types of a game
    static Slot table[kSlots];
    static size_t used = 0;
    const std::type_info* t = &typeid(*c);
    size_t i = size_t((uintptr_t(t) >> 4) * 0x9E3779B97F4A7C15ull) & (kSlots - 1);
    for (; table[i].type; i = (i + 1) & (kSlots - 1))
        if (table[i].type == t) return table[i].kind;
    static Kind scratch;
    Kind& k = used < kSlots / 2 ? (++used, table[i].type = t, table[i].kind) : scratch;
    k = Kind{};
    k.rectTransform = dynamic_cast<const RectTransform*>(c) != nullptr;
    k.canvas = dynamic_cast<const Canvas*>(c) != nullptr;
    k.graphic = dynamic_cast<const Graphic*>(c) != nullptr;
    k.layoutGroup = dynamic_cast<const HorizontalLayoutGroup*>(c) != nullptr;
    k.handler = dynamic_cast<const APointerHandler*>(c) != nullptr;
    return k;
}

namespace {
template <class T, bool Kind::*Flag>
T* FindOn(const GameObject* go) {
    // The Transform (first on every object) is none of these kinds: passed over without reading it.
    const Component* transform = go->transform();
    for (auto& c : go->components())
        if (c.get() != transform && !c->destroyPending() && KindOf(c.get()).*Flag)
            return static_cast<T*>(c.get());
    return nullptr;
}
}  // namespace

RectTransform* RectOf(const GameObject* go) {
    return FindOn<RectTransform, &Kind::rectTransform>(go);
}
Canvas* CanvasOf(const GameObject* go) {
    return FindOn<Canvas, &Kind::canvas>(go);
}
HorizontalLayoutGroup* LayoutGroupOf(const GameObject* go) {
    return FindOn<HorizontalLayoutGroup, &Kind::layoutGroup>(go);
}

}  // namespace platform::uidetail
