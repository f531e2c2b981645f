#pragma once
// Graphic: the base of everything a canvas draws (images, texts), with a colour and a pointer-hit flag;
// Image: a sprite drawn simple or filled.
#include <glm/vec4.hpp>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/mathutil.h"
#include "platform/core/object.h"

namespace platform {

class Canvas;
class RectTransform;
class Selectable;

class Graphic : public Behaviour {
  public:
    Color color;
    // Whether pointers hit this graphic (and so the control it belongs to).
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    // The root canvas it is drawn on, or null.
    Canvas* canvas() const;
    // Drawn and hit: enabled, on an active object.
    bool isDrawn() const { return isActiveAndEnabled(); }
    // The colour to draw with: `color` times the tint of the control it is the face of.
    Color drawColor() const;

    void Awake() override;

  protected:
    Graphic() = default;

  private:
    friend class Selectable;
    Ref<Selectable> _tintSource;
};

class Image final : public Graphic {
  public:
    Image() = default;
    enum class Type { Simple, Filled, Sliced };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Fill origins by method. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    // Radial360: 0 bottom, 1 right, 2 top, 3 left.
    enum Origin { OriginLeft = 0, OriginRight = 1, OriginBottom = 0, OriginTop = 1 };

    // A sprite's resource name ("Sprites/Bomb"); the renderer resolves it. Empty draws a plain rect.
    std::string sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    // Keep the sprite's aspect inside the rect when drawing.
    bool preserveAspect = false;
    // Sliced: the sprite's edges in its own pixels (left, bottom, right, top), drawn at that many rect
    // units and never stretched, so rounded corners stay round on a button of any shape; the middle
    // stretches. Edges wider than the rect shrink together.
    glm::vec4 border{0.f};

    // The shown part of a Filled image, always within 0..1.
    float fillAmount() const { return _fillAmount; }
    void SetFillAmount(float value);

  private:
    float _fillAmount = 1.f;
};

}  // namespace platform
