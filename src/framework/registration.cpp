// Registered component types of the framework and their fields (for prefabs, copies and state dumps).
#include "core/adatamanager.h"
#include "framework/basemanager.h"
#include "framework/crosspromo.h"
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

// Nothing is listed because the two references are static and found by the lookup, and the quit
// flag belongs to the running session.
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::BaseManager) {}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::Ads) {}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::VHManager) {
    // The configuration named by the prefab arrives through this field; BuildFrameworkRoot may
    // replace it afterwards, still before the creation hooks run.
    type.Base<BaseManager>().Field("vhConfig", &VHManager::vhConfig);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::VHDataManager) {
    type.Base<ADataManager>();
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::SoundManager) {
    type.Base<BaseManager>()
        .Field("pfSoundElement", &SoundManager::pfSoundElement)
        .Field("clickEffect", &SoundManager::clickEffect)
        .Field("clickVolume", &SoundManager::clickVolume);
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
    using S = SettingManager;
    // These are the references the panel works with, and its code tests each one before use, so a
    // prefab may leave some out. The time of the last click on the version label is running state
    // and is not listed.
    type.Base<BaseManager>()
        .Field("bClose", &S::bClose)
        .Field("bCloseBlackBG", &S::bCloseBlackBG)
        .Field("bDataPrivacy", &S::bDataPrivacy)
        .Field("bSoundEffect", &S::bSoundEffect)
        .Field("bSoundMusic", &S::bSoundMusic)
        .Field("bVibration", &S::bVibration)
        .Field("panelBts", &S::panelBts)
        .Field("bLang", &S::bLang)
        .Field("tVersion", &S::tVersion)
        .Field("bVersion", &S::bVersion)
        .Field("debugPanel", &S::debugPanel)
        .Field("tDebug", &S::tDebug)
        .Field("bDebugClose", &S::bDebugClose);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::I18nManager) {
    // The list of text elements is not a field: each element adds itself in its creation hook, so
    // a copy starts from its own registrations.
    type.Base<BaseManager>().Field("i18NResourcesManager", &I18nManager::i18NResourcesManager);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::I18nResourcesManager) {
    type.Base<Varnholt::AResourcesManager>();
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::I18nElement) {
    // The creation hook sets this flag to true for a RichText label but leaves it alone when a
    // plain Text is found. The key and the label are not listed, as the hook derives both from the
    // text object.
    type.Base<BaseManager>().Field("usingRichText", &I18nElement::usingRichText);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::NoInternetManager) {
    // The creation hook hides this object, whatever state the prefab gives it.
    type.Base<BaseManager>().Field("canvas", &NoInternetManager::canvas);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::PushNotificationManager) {
    type.Base<BaseManager>();
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::RateManager) {
    // Left empty, Show does nothing and IsShow answers false.
    type.Base<BaseManager>().Field("popup", &RateManager::popup);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::RatePopup) {
    // The store ids are not listed, since RateManager passes them in at start; the rating and the
    // flag for the current launch are running state as well. The order of the stars matters: their
    // index in this list is the rating they stand for, minus one.
    type.Base<BaseManager>()
        .Field("canvas", &RatePopup::canvas)
        .Field("bRate", &RatePopup::bRate)
        .Field("bLater", &RatePopup::bLater)
        .Field("stars", &RatePopup::stars);
}
