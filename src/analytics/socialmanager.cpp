/*
 * Brings up the social SDK when the configuration has an app id, and otherwise leaves the manager
 * disabled. Awake either finds the SDK already initialised or starts it with two callbacks, one
 * for completion and one that stops or restarts game time.
 */
#include "analytics/socialmanager.h"

#include "framework/vhmanager.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/services/analyticsservice.h"
#include "platform/services/answers.h"
#include "platform/services/attribution.h"

namespace Varnholt::GameUtils {

using namespace platform;

void SocialManager::Awake() {
    BaseManager::Awake();
    auto* vh = vhManager();
    if (!vh || !vh->vhConfig || vh->vhConfig->SocialAppId.empty()) {
        if (vh) vh->NoteUnconfigured("[Social] not init: no SocialAppId in the configuration");
        return;
    }
    // Must be set before the SDK is touched: OnInitComplete, called directly just below, returns
    // at once while it is false.
    _isEnable = true;
    if (SocialSdk::IsInitialized()) {
        OnInitComplete();
        return;
    }
    Ref<SocialManager> self = this;
    SocialSdk::Init(
        vh->vhConfig->SocialAppId,
        [self] {
            if (self) self->OnInitComplete();
        },
        [self](bool shown) {
            if (self) self->OnHideGame(shown);
        });
}

void SocialManager::Update() {
    ServiceAnswers::Poll();
}

void SocialManager::OnInitComplete() {
    if (!_isEnable) return;
    // Completion does not prove success, so the SDK's state is asked before activation is
    // reported.
    if (SocialSdk::IsInitialized())
        SocialSdk::ActivateApp();
    else
        PLOG_WARN("framework", "[Social] the SDK failed to initialise");
}

void SocialManager::OnHideGame(bool isGameShown) {
    if (!_isEnable) return;
    Time::SetTimeScale(isGameShown ? 1.f : 0.f);
}

void AnalyticsServiceManager::Start() {
    AnalyticsService::CheckDependencies([] { AnalyticsService::SetCollectionEnabled(true); });
}

}  // namespace Varnholt::GameUtils
