#pragma once
// SettingManager: the settings panel (sound, music and vibration toggles, language, privacy, version).
// Placeholder: the panel's controls are not wired yet; Show shows the panel's (normally hidden) object.
#include "framework/basemanager.h"

namespace Varnholt::GameUtils {

class SettingManager : public BaseManager {
  public:
    void Show() { gameObject()->SetActive(true); }
};

}  // namespace Varnholt::GameUtils
