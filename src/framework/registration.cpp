// Registered component types of the framework and their fields (for prefabs, copies and state dumps).
#include "core/adatamanager.h"
#include "framework/basemanager.h"
#include "framework/i18nmanager.h"
#include "framework/nointernetmanager.h"
#include "framework/pushnotificationmanager.h"
#include "framework/ratemanager.h"
#include "framework/settingmanager.h"
#include "framework/soundelement.h"
#include "framework/soundmanager.h"
#include "framework/soundresourcesmanager.h"
#include "framework/vhdatamanager.h"
#include "framework/vhmanager.h"
#include "framework/vibrationmanager.h"
#include "platform/data/prefab.h"
#include "platform/data/registry.h"
#include "platform/data/resources.h"

using namespace Varnholt;
using namespace Varnholt::GameUtils;

PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::BaseManager) {}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::VHManager) {
    type.Base<BaseManager>().Field("vhConfig", &VHManager::vhConfig);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::VHDataManager) {
    type.Base<ADataManager>();
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::SoundManager) {
    type.Base<BaseManager>().Field("pfSoundElement", &SoundManager::pfSoundElement);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::SoundElement) {
    type.Field("audioSource", &SoundElement::audioSource);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::SoundResourcesManager) {
    type.Base<AResourcesManager>();
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::VibrationManager) {
    type.Base<BaseManager>();
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::SettingManager) {
    type.Base<BaseManager>();
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::I18nManager) {
    type.Base<BaseManager>();
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::NoInternetManager) {
    type.Base<BaseManager>().Field("canvas", &NoInternetManager::canvas);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::PushNotificationManager) {
    type.Base<BaseManager>();
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::RateManager) {
    type.Base<BaseManager>();
}
