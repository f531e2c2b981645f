#pragma once
// HorizontalLayoutGroup: places the active children of its object in a row, left to right, inside its
// rect less the padding, spaced by `spacing` and aligned as a block by childAlignment.
//
// It drives its children's rects: each gets anchors and pivot-relative position at the parent's top-left
// (anchors (0, 1)). A child keeps its own size unless the group controls it: a controlled width is an
// equal share of the inner width (after spacing), a controlled height the inner height. There is no
// preferred-size system. The UI's layout pass arranges every frame; Arrange() does it at once.
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/component.h"
#include "platform/ui/recttransform.h"

namespace platform {

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const RectOffset&) const = default;
};

class HorizontalLayoutGroup final : public Component {
  public:
    HorizontalLayoutGroup() = default;

    RectOffset padding;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false;
    bool childControlHeight = false;

    void Arrange();
    void Awake() override;

  private:
    friend class UISystem;
    // `placeChildren` false: the caller (the layout pass) places each child next, against `self`.
    void ArrangeIn(const Rect& self, bool placeChildren = true);
    // Kept between calls so the pass, twice a frame, allocates nothing.
    std::vector<RectTransform*> _kids;
    std::vector<glm::vec2> _sizes;
};

}  // namespace platform
