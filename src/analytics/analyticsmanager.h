#pragma once
// AnalyticsManager: the app record and the play session posted to the games API.
// Placeholder: sessions are not recorded or posted yet; game starts and finishes are accepted and only
// counted, so the root's pairing of them can be seen.
#include "framework/basemanager.h"

namespace Varnholt::GameUtils {

class AnalyticsManager : public BaseManager {
  public:
    void OnGameStarted(int level = 1);
    void OnGameFinished(bool win, float score = 0);

    int gamesStarted() const { return _started; }
    int gamesFinished() const { return _finished; }
    int lastLevel() const { return _lastLevel; }

  private:
    int _started = 0, _finished = 0, _lastLevel = 0;
};

}  // namespace Varnholt::GameUtils
