#pragma once
// LevelLabel: shows the level being played or about to be played ("LEVEL 3", "BOSS LEVEL" on a boss map)
// in the text on its object. The level only changes while the labels are hidden (on a win), so the text is
// written when the label is shown and when a new map copy replaces the old one.
#include <string>

#include "core/vhbehaviour.h"

namespace platform {
class Text;
}

namespace Varnholt {
class Map;
}

namespace Varnholt {

class LevelLabel : public VHBehaviour {
  public:
    // The label for a level number on a normal or a boss map.
    static std::string Label(int level, bool boss);

    void OnEnable() override;
    void LateUpdate() override;

    // Units kept free at each end of the box when the text is fitted.
    static constexpr float kSideMargin = 16;

  private:
    void Refresh();
    void FitOneLine(platform::Text& text);
    int _fontSize = 0;  // the prefab's size, before any fitting
    platform::Ref<Map> _map;
    std::string _language;  // the "LEVEL" word the text was written in
};

}  // namespace Varnholt
