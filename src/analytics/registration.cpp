// Registered component types of the analytics folder.
#include "analytics/abtestingmanager.h"
#include "analytics/analyticsmanager.h"
#include "analytics/gdprmanager.h"
#include "analytics/mmpmanager.h"
#include "analytics/requestmanager.h"
#include "analytics/socialmanager.h"
#include "platform/data/prefab.h"
#include "platform/data/registry.h"

using namespace Varnholt::GameUtils;

PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::ABTestingManager) {
    type.Base<BaseManager>();
}
// No fields are listed: the session, the counters and the outbox are all built while the app runs.
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::AnalyticsManager) {
    type.Base<BaseManager>();
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::GdprManager) {
    using G = GdprManager;
    // The names tie each entry to a member that Awake and the step methods use. The partner list
    // is left out because the constructor fills it in code.
    type.Base<BaseManager>()
        .Field("canvas", &G::canvas)
        .Field("pfBPrivacy", &G::pfBPrivacy)
        .Field("gridPrivacies", &G::gridPrivacies)
        .Field("step1", &G::step1)
        .Field("step2", &G::step2)
        .Field("step3", &G::step3)
        .Field("bS1Accept", &G::bS1Accept)
        .Field("bS1No", &G::bS1No)
        .Field("bS2Accept", &G::bS2Accept)
        .Field("bS2Next", &G::bS2Next)
        .Field("bS3Accept", &G::bS3Accept)
        .Field("bS3Back", &G::bS3Back)
        .Field("togAnalytics", &G::togAnalytics)
        .Field("togAds", &G::togAds)
        .Field("texts", &G::texts);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::MmpManager) {
    type.Base<BaseManager>();
    // MmpManager::Awake reads these two references to build its list, so an adapter left
    // unassigned is never started, even when the configuration enables it.
    type.Field("primaryMmpManager", &MmpManager::primaryMmpManager);
    type.Field("secondaryMmpManager", &MmpManager::secondaryMmpManager);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::MmpBaseManager) {
    type.Base<BaseManager>();
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::PrimaryMmpManager) {
    // The base named here is the adapter base, matching the C++ inheritance, and BaseManager is
    // reached through that type's own entry.
    type.Base<MmpBaseManager>();
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::SecondaryMmpManager) {
    // The attribution data is not a field, since OnDeeplink fills it at run time.
    type.Base<MmpBaseManager>();
}
// Registered by name alone, with neither a base nor fields.
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::AnalyticsServiceManager) {}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::RequestManager) {
    type.Base<BaseManager>();
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::SocialManager) {
    type.Base<BaseManager>();
}
