#pragma once
// Light: the scene's directional light, shining along its transform's +z, with the ambient colour that lights
// every surface. The first enabled one is used; with none, a default light from above and behind the viewer.
#include "platform/core/component.h"
#include "platform/core/mathutil.h"

namespace platform {

class Light final : public Component {
  public:
    Color color{1.f, 0.96f, 0.9f, 1.f};
    float intensity = 1.f;
    Color ambientColor{0.4f, 0.4f, 0.45f, 1.f};

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace platform
