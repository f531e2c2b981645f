#pragma once
// Canvas: a screen-space overlay on which UI objects are laid out, scaled from a reference resolution.
//
// The scale factor blends matching the width and matching the height, in log space:
//   s = 2 ^ lerp(log2(W / refW), log2(H / refH), matchWidthOrHeight)
// The default matches the height (1): the game's art is portrait and its joystick radius scales with the
// screen height, so sizes in canvas units and that radius stay in proportion on any screen. Wider
// screens get more canvas width, narrower ones less; anchor side elements to the sides.
//
// A root canvas (no enabled Canvas above it) drives its own RectTransform: it covers the screen's safe
// area (Engine::safeArea: all of the screen unless a notch or the system's bars take a part), its
// Transform stands at that area's centre with a uniform scale of the factor, so its children's world
// positions are screen pixels (y up, origin bottom-left) and nothing anchored to an edge sits under a
// notch. The factor is computed from the safe area's size. A canvas below another canvas is an ordinary
// rect of its parent; its sortingOrder is not used.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/core/component.h"

namespace platform {

class RectTransform;

class Canvas final : public Component {
  public:
    Canvas() = default;

    static constexpr glm::vec2 kReferenceResolution{1248, 2688};
    glm::vec2 referenceResolution = kReferenceResolution;
    float matchWidthOrHeight = 1.f;  // 0: match the width, 1: match the height
    // Root canvases draw and take pointers in this order: higher on top.
    int sortingOrder = 0;

    // Pixels per canvas unit for the current screen.
    float scaleFactor() const;
    // The canvas's size in its own units.
    glm::vec2 size() const;
    bool isRootCanvas() const;
    // Root canvas, active and enabled: drawn and hit by pointers.
    bool isVisible() const;

    RectTransform* rectTransform() const;

    void Awake() override;
    void OnDestroy() override;

  private:
    friend class RectTransform;
    // Places the root canvas on the screen (RectTransform::Refresh calls it).
    void ApplyScreen() const;

    // The scale for the inputs it was last computed from.
    mutable glm::vec4 _scaleInputs{-1};
    mutable float _matchInput = -1, _scale = 1;
};

}  // namespace platform
