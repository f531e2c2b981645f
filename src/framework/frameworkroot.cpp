#include "framework/frameworkroot.h"

#include "ads/adsmanager.h"
#include "analytics/abtestingmanager.h"
#include "analytics/analyticsmanager.h"
#include "analytics/gdprmanager.h"
#include "analytics/mmpmanager.h"
#include "analytics/requestmanager.h"
#include "analytics/socialmanager.h"
#include "framework/i18nmanager.h"
#include "framework/nointernetmanager.h"
#include "framework/pushnotificationmanager.h"
#include "framework/ratemanager.h"
#include "framework/settingmanager.h"
#include "framework/soundmanager.h"
#include "framework/vhdatamanager.h"
#include "framework/vhmanager.h"
#include "framework/vibrationmanager.h"

namespace Varnholt::GameUtils {

using namespace platform;

namespace {
template <class T>
T* Child(GameObject* root, const char* name) {
    return GameObject::Create(name, root->transform())->AddComponent<T>();
}
}  // namespace

GameObject* BuildFrameworkRoot(std::shared_ptr<VHConfig> config) {
    Scene& scene = Engine::current().scene();
    // One batch: the whole hierarchy exists before the first hook, and the hooks run in creation order.
    scene.BeginBatch();
    GameObject* root = GameObject::Create("VHManager");
    root->AddComponent<VHManager>()->vhConfig = std::move(config);
    Child<VHDataManager>(root, "VHDataManager");
    Child<ABTestingManager>(root, "ABTestingManager");
    Child<MmpManager>(root, "MmpManager");
    Child<AdsManager>(root, "AdsManager");
    Child<AnalyticsManager>(root, "AnalyticsManager");
    Child<SocialManager>(root, "SocialManager");
    Child<GdprManager>(root, "GdprManager");
    Child<I18nManager>(root, "I18nManager");
    auto* noInternet = Child<NoInternetManager>(root, "NoInternetManager");
    noInternet->canvas = GameObject::Create("Canvas", noInternet->transform());
    Child<PushNotificationManager>(root, "PushNotificationManager");
    Child<RateManager>(root, "RateManager");
    Child<RequestManager>(root, "RequestManager");
    Child<SettingManager>(root, "SettingManager")->gameObject()->SetActive(false);
    Child<SoundManager>(root, "SoundManager");
    Child<VibrationManager>(root, "VibrationManager");
    // A duplicate root removes itself in its creation hook.
    Ref<GameObject> kept(root);
    scene.EndBatch();
    return kept.get();
}

}  // namespace Varnholt::GameUtils
