#pragma once
// ABTestingManager: the install's A/B sample, drawn once among the configured samples and the control group.
// Placeholder: no sample is drawn yet; it behaves as with no sample configured, so no test runs and the
// player's sample is empty.
#include <string>

#include "framework/basemanager.h"

namespace Varnholt::GameUtils {

class ABTestingManager : public BaseManager {
  public:
    static inline const std::string PLAYER_SAMPLE = "VH_PLAYER_SAMPLE";

    std::string GetPlayerSample() const { return ""; }
};

}  // namespace Varnholt::GameUtils
