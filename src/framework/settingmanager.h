#pragma once
// SettingManager: the settings panel: toggles for sound effects, music and vibration (shown only for the
// features the configuration switches on), the language button with the current flag, the privacy button,
// and the version label whose double tap opens the ad service's debug screen.
#include "framework/basemanager.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace Varnholt::GameUtils {

class SettingManager : public BaseManager {
  public:
    static inline const platform::Color COLOR_ON{1, 1, 1, 1};
    static inline const platform::Color COLOR_OFF{0.7f, 0.7f, 0.7f, 1};
    // Two taps closer than this (game seconds) open the debug screen.
    static constexpr float DOUBLE_TAP = 0.3f;

    platform::Ref<platform::Button> bClose, bCloseBlackBG, bDataPrivacy;
    platform::Ref<platform::Button> bSoundEffect, bSoundMusic, bVibration;
    platform::Ref<platform::GameObject> panelBts;
    platform::Ref<platform::Button> bLang;
    platform::Ref<platform::Text> tVersion;
    platform::Ref<platform::Button> bVersion;
    // The ad service's debug screen (desktop: an overlay listing the service's state).
    platform::Ref<platform::GameObject> debugPanel;
    platform::Ref<platform::Text> tDebug;
    platform::Ref<platform::Button> bDebugClose;

    void Awake() override;
    void Start() override;
    // The back key (Escape) closes what is on top: the debug screen, else the panel.
    void Update() override;

    void Show() { gameObject()->SetActive(true); }
    void Hide() { gameObject()->SetActive(false); }
    void UpdateIHM();
    void OpenMediationDebugger();

  private:
    void RefreshFlag();
    float _versionLastClick = -1000.f;
};

}  // namespace Varnholt::GameUtils
