#pragma once
// GdprManager: the privacy consent screen, in three steps: accept everything; or read the partners'
// privacy policies; then choose analytics and personalised ads separately. The answers are stored as
// "GDPR_ANALYTICS" and "GDPR_ADS"; the ads manager passes the ads answer on to the ad service.
#include <functional>
#include <string>
#include <vector>

#include "framework/basemanager.h"
#include "platform/data/prefabref.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace Varnholt::GameUtils {

class GdprManager : public BaseManager {
  public:
    struct Privacy {
        std::string label;  // the partner's name, the same in every language
        std::string link;
        bool display = true;
        std::string role;  // the localisation key of what the partner does for the game, shown under its name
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
    // Writes each partner's role in the current language (at the screen's opening and at each switch).
    void TranslateRoles();
    std::function<void()> _action;
    std::vector<std::pair<platform::Ref<platform::Text>, std::string>> _roles;
};

}  // namespace Varnholt::GameUtils
