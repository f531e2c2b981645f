#include "analytics/analyticsmanager.h"

namespace Varnholt::GameUtils {

void AnalyticsManager::OnGameStarted(int level) {
    ++_started;
    _lastLevel = level;
}

void AnalyticsManager::OnGameFinished(bool, float) {
    ++_finished;
}

}  // namespace Varnholt::GameUtils
