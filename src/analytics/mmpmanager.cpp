/*
 * Starts the attribution adapters and passes events and consent changes on to them.
 * MmpManager::Awake lists the adapters that are both switched on and assigned; Init later
 * activates and initialises each, then raises OnMmpsInit. SendEvent checks the stored analytics
 * answer before it reaches the list. The secondary adapter holds the SDK instance, and its
 * deep-link answer fills attributionData.
 */
#include "analytics/mmpmanager.h"

#include <algorithm>
#include <cctype>

#include "analytics/requestmanager.h"
#include "framework/vhdatamanager.h"
#include "framework/vhmanager.h"
#include "platform/services/answers.h"

namespace Varnholt::GameUtils {

using namespace platform;

namespace {
// With analytics consent declined, nothing reaches an attribution service.
bool Consented() {
    auto* vh = BaseManager::VHMANAGER.get();
    return !vh || !vh->dataManager || vh->dataManager->GetGdprAnalytics();
}
}  // namespace

// Without a token the service is not started. This adapter overrides Init alone, so events and
// consent changes forwarded to it end in the base's empty methods.
void PrimaryMmpManager::Init() {
    auto* vh = vhManager();
    std::string token = vh && vh->vhConfig ? vh->vhConfig->MmpPrimaryAppToken : std::string();
    if (token.empty()) {
        if (vh) vh->NoteUnconfigured("[MMP] the primary attribution service is on but has no app token");
        return;
    }
    PrimaryAttributionService::Start(token, /*production*/ true, /*suppressLogging*/ true);
}

void SecondaryMmpManager::Init() {
    // Init runs again at each return from the background, through OnApplicationPause. Once the SDK
    // is held, this keeps it from connecting and subscribing a second time.
    if (_sdk) return;
    auto* vh = vhManager();
    if (vh && vh->vhConfig) API_KEY = vh->vhConfig->secondaryMmpApiKey;
    _sdk = SecondaryAttributionSdk::GetInstance(API_KEY);
    _sdk->SetCustomerUserId(vh && vh->requestManager ? vh->requestManager->GetDeviceKey() : std::string());
    _sdk->Connect();
    Ref<SecondaryMmpManager> self = this;
    _sdk->GetDeeplink([self](const SecondaryAttributionSdk::DeeplinkData& data) {
        if (self) self->OnDeeplink(data);
    });
    _sdk->SubscribeImpressionRevenue();
}

void SecondaryMmpManager::SendEvent(const std::string& eventName) {
    if (_sdk) _sdk->SendEvent(eventName);
}

void SecondaryMmpManager::SetConsent(bool consent) {
    if (!_sdk) return;
    if (consent)
        _sdk->OptIn();
    else
        _sdk->OptOut();
}

void SecondaryMmpManager::OnApplicationPause(bool paused) {
    if (!paused) Init();
}

void SecondaryMmpManager::OnDeeplink(const SecondaryAttributionSdk::DeeplinkData& data) {
    attributionData.is_init = true;
    // A name missing from the answer leaves its field as it was, so a later, shorter answer does
    // not erase earlier values.
    auto copy = [&](const char* name, OptString& field) {
        if (auto it = data.find(name); it != data.end()) field = it->second;
    };
    copy("advertising_id", attributionData.advertising_id);
    copy("ad_network", attributionData.ad_network);
    copy("campaign_id", attributionData.campaign_id);
    copy("campaign_name", attributionData.campaign_name);
    copy("site_id", attributionData.site_id);
    copy("referrer", attributionData.referrer);
    copy("deferred_deeplink_url", attributionData.deferred_deeplink_url);
    auto flag = [&](const char* name, bool& field) {
        auto it = data.find(name);
        if (it == data.end()) return;
        std::string v = it->second;
        std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        // Case is ignored but the word must match: "True" sets the flag, while "1" or an empty
        // value clears it.
        field = v == "true";
    };
    flag("clicked_tenjin_link", attributionData.clicked_tenjin_link);
    flag("is_first_session", attributionData.is_first_session);
}

void MmpManager::Awake() {
    BaseManager::Awake();
    auto* vh = vhManager();
    if (!vh || !vh->vhConfig) return;
    if (vh->vhConfig->MmpPrimary && primaryMmpManager) _mmps.push_back(primaryMmpManager.get());
    if (vh->vhConfig->MmpSecondary && secondaryMmpManager) _mmps.push_back(secondaryMmpManager.get());
}

void MmpManager::Update() {
    ServiceAnswers::Poll();
}

void MmpManager::Init() {
    if (_initialized) return;
    for (auto& mmp : _mmps) {
        if (!mmp) continue;
        mmp->gameObject()->SetActive(true);
        mmp->Init();
    }
    // Set before the event is raised: a listener flushes the root's queue of events, and the
    // root's sendMmpEvent returns false while initialized() is still false.
    _initialized = true;
    OnMmpsInit.Invoke();
}

void MmpManager::SendEvent(const std::string& eventName) {
    // A declined event is dropped here, not kept until consent is given.
    if (!Consented()) {
        PLOG_DEBUG("mmp", "no event " << eventName << ": analytics consent declined");
        return;
    }
    PLOG_DEBUG("mmp", "event " << eventName);
    for (auto& mmp : _mmps)
        if (mmp) mmp->SendEvent(eventName);
}

void MmpManager::SetConsent(bool consent) {
    for (auto& mmp : _mmps)
        if (mmp) mmp->SetConsent(consent);
}

}  // namespace Varnholt::GameUtils
