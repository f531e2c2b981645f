#pragma once
// GdprManager: the privacy consent screen, in three steps: accept everything; or read the partners'
// privacy policies; then choose analytics and personalised ads separately. The answers are stored as
// "GDPR_ANALYTICS" and "GDPR_ADS"; the ads manager passes the ads answer on to the ad service.
#include <functional>
#include <string>
#include <vector>

#include "framework/basemanager.h"
#include "platform/data/prefabref.h"
#include "platform/ui/ui.h"

namespace Varnholt::GameUtils {

class GdprManager : public BaseManager {
  public:
    struct Privacy {
        std::string label;
        std::string link;
        bool display = true;
    };

    platform::Ref<platform::GameObject> canvas;
    platform::PrefabRef pfBPrivacy;
    platform::Ref<platform::GameObject> gridPrivacies;
    platform::Ref<platform::GameObject> step1, step2, step3;
    platform::Ref<platform::Button> bS1Accept, bS1No, bS2Accept, bS2Next, bS3Accept, bS3Back;
    platform::Ref<platform::Toggle> togAnalytics, togAds;
    // Texts whose "[GAME]" placeholder shows the app's product name.
    std::vector<platform::Ref<platform::Text>> texts;
    std::vector<Privacy> privacies;

    GdprManager();
    void Awake() override;

    void Show(std::function<void()> action);
    void Accept();
    void ShowStep(const platform::Ref<platform::GameObject>& step);
    void ShowStep2() { ShowStep(step2); }
    void ShowStep3() { ShowStep(step3); }
    void HideAllSteps();
    void InitPrivacies();
    bool isShown() const { return canvas && canvas->activeSelf(); }

  private:
    void Close();
    void ApplyGameName();
    std::function<void()> _action;
};

}  // namespace Varnholt::GameUtils
