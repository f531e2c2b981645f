// Registered component types of the analytics folder.
#include "analytics/abtestingmanager.h"
#include "analytics/analyticsmanager.h"
#include "analytics/gdprmanager.h"
#include "analytics/mmpmanager.h"
#include "analytics/requestmanager.h"
#include "analytics/socialmanager.h"
#include "platform/data/registry.h"

using namespace Varnholt::GameUtils;

PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::ABTestingManager) {
    type.Base<BaseManager>();
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::AnalyticsManager) {
    type.Base<BaseManager>();
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::GdprManager) {
    type.Base<BaseManager>();
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::MmpManager) {
    type.Base<BaseManager>();
    type.Field("primaryMmpManager", &MmpManager::primaryMmpManager);
    type.Field("secondaryMmpManager", &MmpManager::secondaryMmpManager);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::MmpBaseManager) {
    type.Base<BaseManager>();
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::PrimaryMmpManager) {
    type.Base<MmpBaseManager>();
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::SecondaryMmpManager) {
    type.Base<MmpBaseManager>();
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::AnalyticsServiceManager) {}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::RequestManager) {
    type.Base<BaseManager>();
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::SocialManager) {
    type.Base<BaseManager>();
}
