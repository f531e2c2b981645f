#pragma once
// Private to the UI: what a component is, found once per dynamic type, so the per-frame walks over the
// UI tree need no dynamic_cast per component.
#include <typeinfo>

#include "platform/core/component.h"
#include "platform/core/gameobject.h"

namespace platform {

class RectTransform;
class Canvas;
class Graphic;
class HorizontalLayoutGroup;
class APointerHandler;

namespace uidetail {

struct Kind {
    bool rectTransform = false, canvas = false, graphic = false, layoutGroup = false, handler = false;
};
const Kind& KindOf(const Component* c);

// The first live component of the kind on `go`, or null.
RectTransform* RectOf(const GameObject* go);
Canvas* CanvasOf(const GameObject* go);
HorizontalLayoutGroup* LayoutGroupOf(const GameObject* go);

}  // namespace uidetail
}  // namespace platform
