// What analytics hands the framework root, which sits below it and never includes this folder: its managers
// as the root's properties, the answers of VHManager::Above that are its own, and its part of the game's
// start and finish.
#include "analytics/abtestingmanager.h"
#include "analytics/analyticsmanager.h"
#include "analytics/gdprmanager.h"
#include "analytics/mmpmanager.h"
#include "analytics/requestmanager.h"
#include "analytics/socialmanager.h"
#include "framework/vhmanager.h"

namespace Varnholt::GameUtils {

using platform::Ref;

namespace {

void FindAnalytics(VHManager& root) {
    platform::GameObject* go = root.gameObject();
    root.abTestingManager = go->GetComponentInChildren<ABTestingManager>();
    root.analyticsManager = go->GetComponentInChildren<AnalyticsManager>();
    root.socialManager = go->GetComponentInChildren<SocialManager>();
    root.gdprManager = go->GetComponentInChildren<GdprManager>();
    root.mmpManager = go->GetComponentInChildren<MmpManager>();
    root.requestManager = go->GetComponentInChildren<RequestManager>();

    Ref<ABTestingManager> ab = root.abTestingManager;
    root.above.playerSample = [ab]() -> std::string { return ab ? ab->GetPlayerSample() : std::string(); };
    Ref<GdprManager> gdpr = root.gdprManager;
    root.above.consentShown = [gdpr] { return gdpr && gdpr->isShown(); };

    Ref<AnalyticsManager> analytics = root.analyticsManager;
    root.onGameStarted.AddListener([analytics](int level) {
        if (analytics) analytics->OnGameStarted(level);
    });
    root.onGameFinished.AddListener([analytics](bool levelComplete, float score) {
        if (analytics) analytics->OnGameFinished(levelComplete, score);
    });

    Ref<MmpManager> mmp = root.mmpManager;
    if (!mmp) return;
    root.above.sendMmpEvent = [mmp](const std::string& name) {
        if (!mmp || !mmp->initialized()) return false;
        mmp->SendEvent(name);
        return true;
    };
    // Events queued before the attribution services start (in this launch or an earlier one) leave then.
    Ref<VHManager> self = &root;
    mmp->OnMmpsInit.AddListener([self] {
        if (self) self->FlushMmpQueue();
    });
}

const bool kLookup = (VHManager::AddManagerLookup(FindAnalytics), true);

}  // namespace

}  // namespace Varnholt::GameUtils
