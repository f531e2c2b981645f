#pragma once
// UI_BossProgress: the progress strip of the five-level boss cycle.
// Until the strip's points are built, it only shows or hides itself.
#include "core/singleton.h"

namespace Varnholt {

class UI_BossProgress : public VHSingleton<UI_BossProgress> {
  public:
    void ShowProgress(bool show) { gameObject()->SetActive(show); }
};

}  // namespace Varnholt
