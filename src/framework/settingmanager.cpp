/*
 * Drives the settings panel: which buttons exist, what a click changes and how the icons show it.
 * Awake hides the features the configuration lacks, Start adds the language button and the click
 * handlers, and the button area is shown only if something in it is left. A click changes the data
 * manager's state first, and UpdateIHM then reads that state back to colour the icons, so the
 * panel keeps no copy of the settings. The same code opens a text report on ad mediation.
 */
#include "framework/settingmanager.h"

#include <sstream>

#include "framework/i18nmanager.h"
#include "framework/soundmanager.h"
#include "framework/vhdatamanager.h"
#include "framework/vhmanager.h"
#include "framework/vibrationmanager.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/services/admediation.h"

namespace Varnholt::GameUtils {

using namespace platform;

namespace {
void ShowIf(const Ref<Button>& b, bool shown) {
    if (b) b->gameObject()->SetActive(shown);
}
// Asks for the button's own flag, which ShowIf sets; a missing button counts as not shown.
bool Shown(const Ref<Button>& b) {
    return b && b->gameObject()->activeSelf();
}
void Tint(const Ref<Button>& b, bool on) {
    if (!b) return;
    if (auto* img = b->gameObject()->GetComponent<Image>())
        img->color = on ? SettingManager::COLOR_ON : SettingManager::COLOR_OFF;
    // The off tint alone is a shade of grey beside white: a slash across the icon says "off" plainly.
    if (Transform* off = b->transform()->Find("Off")) off->gameObject()->SetActive(!on);
}
}  // namespace

void SettingManager::Awake() {
    BaseManager::Awake();
    auto* vh = vhManager();
    // Without a configuration the three feature buttons are all hidden.
    const VHConfig* config = vh && vh->vhConfig ? vh->vhConfig.get() : nullptr;
    ShowIf(bSoundEffect, config && config->SoundEffect);
    ShowIf(bSoundMusic, config && config->SoundMusic);
    ShowIf(bVibration, config && config->Vibration);
    // Hidden until Start has seen that there is more than one language to choose from.
    ShowIf(bLang, false);
    if (debugPanel) debugPanel->SetActive(false);

    if (tVersion) {
        std::string label = VHManager::VersionLabel();
        std::string sample = vh ? vh->PlayerSample() : "";
        // A player sample "B" turns a label "1.2" into "1.2 (B)"; an empty sample adds no
        // brackets.
        if (!sample.empty()) label += " (" + sample + ")";
        tVersion->SetText(label);
    }
    if (bVersion) {
        Ref<SettingManager> self = this;
        bVersion->onClick.AddListener([self] {
            if (!self) return;
            float now = Time::time();
            // Each click stores its time whether or not it opened the report, so a third quick
            // click counts as a double tap with the second.
            if (now - self->_versionLastClick < DOUBLE_TAP) self->OpenMediationDebugger();
            self->_versionLastClick = now;
        });
    }
}

void SettingManager::Update() {
    if (!Input::GetKeyDown("Escape")) return;
    auto* vh = vhManager();
    // An ad on top takes no keys; the consent screen over the panel has no way out but its own buttons.
    if (vh && (vh->IsAdOnScreen() || vh->IsConsentShown())) return;
    // The report lies over the panel and closes first; a second press of Escape then hides the
    // settings.
    if (debugPanel && debugPanel->activeSelf()) {
        debugPanel->SetActive(false);
        return;
    }
    Hide();
}

void SettingManager::Start() {
    auto* vh = vhManager();
    I18nManager* i18n = vh ? vh->i18nManager.get() : nullptr;
    Ref<SettingManager> self = this;
    // Counts loaded tables, so a language whose file could not be read does not count. With a
    // single one the button stays hidden and gets no handler.
    if (i18n && i18n->i18NResourcesManager && i18n->i18NResourcesManager->i18ns.size() > 1) {
        ShowIf(bLang, true);
        RefreshFlag();
        if (bLang)
            bLang->onClick.AddListener([self] {
                if (!self) return;
                if (auto* vh = self->vhManager(); vh && vh->i18nManager) vh->i18nManager->NextLanguages();
                // After the switch, because the flag is chosen from the language that is current
                // at that moment.
                self->RefreshFlag();
            });
    }
    // Has to follow the choice about the language button, which may be the only one left.
    if (panelBts)
        panelBts->SetActive(Shown(bSoundEffect) || Shown(bSoundMusic) || Shown(bVibration) || Shown(bLang));

    // The handlers capture a reference that reads as empty once the panel is destroyed, so a late
    // click does nothing.
    auto hide = [self] {
        if (self) self->Hide();
    };
    if (bClose) bClose->onClick.AddListener(hide);
    if (bCloseBlackBG) bCloseBlackBG->onClick.AddListener(hide);
    if (bDebugClose)
        bDebugClose->onClick.AddListener([self] {
            if (self && self->debugPanel) self->debugPanel->SetActive(false);
        });
    if (bDataPrivacy)
        bDataPrivacy->onClick.AddListener([self] {
            // The privacy screen is supplied from outside as a callback; while none is set, the
            // click has no effect.
            if (auto* vh = self ? self->vhManager() : nullptr; vh && vh->above.displayPrivacy)
                vh->above.displayPrivacy();
        });
    if (bSoundEffect)
        bSoundEffect->onClick.AddListener([self] {
            auto* vh = self ? self->vhManager() : nullptr;
            if (!vh || !vh->dataManager) return;
            vh->dataManager->ToggleSoundEffect();
            self->UpdateIHM();
        });
    if (bSoundMusic)
        bSoundMusic->onClick.AddListener([self] {
            auto* vh = self ? self->vhManager() : nullptr;
            if (!vh || !vh->dataManager) return;
            // The new value must be stored before the sound manager checks whether music should
            // play.
            vh->dataManager->ToggleSoundMusic();
            // Music that plays pauses (or resumes) at once.
            if (vh->soundManager) vh->soundManager->CheckStartStopMusic();
            self->UpdateIHM();
        });
    if (bVibration)
        bVibration->onClick.AddListener([self] {
            auto* vh = self ? self->vhManager() : nullptr;
            if (!vh || !vh->dataManager) return;
            vh->dataManager->ToggleVibration();
            // The flag is already on when the haptic is asked for, so turning it on is felt.
            if (vh->vibrationManager) vh->vibrationManager->LightImpact(0.03f, "");
            self->UpdateIHM();
        });
    // Gives the icons their first colours from the stored settings; afterwards each toggle does
    // it.
    UpdateIHM();
}

void SettingManager::UpdateIHM() {
    auto* vh = vhManager();
    if (!vh || !vh->vhConfig || !vh->dataManager) return;
    // A feature the configuration switches off is skipped, as its button was hidden in Awake.
    if (vh->vhConfig->SoundEffect) Tint(bSoundEffect, vh->dataManager->GetSoundEffect());
    if (vh->vhConfig->SoundMusic) Tint(bSoundMusic, vh->dataManager->GetSoundMusic());
    if (vh->vhConfig->Vibration) Tint(bVibration, vh->dataManager->GetVibration());
}

void SettingManager::RefreshFlag() {
    auto* vh = vhManager();
    if (!bLang || !vh || !vh->i18nManager) return;
    // The sprite is set by resource name, such as "Sprites/I18n/FR". GetCurrentStrite uses the
    // language that has a table, so the flag matches the texts on screen.
    if (auto* img = bLang->gameObject()->GetComponent<Image>())
        img->sprite = vh->i18nManager->GetCurrentStrite();
}

// Builds the report once on opening; the text does not follow later changes until it is opened
// again. Parts whose source is absent, such as the ad units or the consent flags, are left out,
// and an empty country shows as "-".
void SettingManager::OpenMediationDebugger() {
    if (!debugPanel) return;
    auto* vh = vhManager();
    AAdMediationService& service = AAdMediationService::Get();
    AdSdkConfiguration config = service.GetSdkConfiguration();
    std::ostringstream s;
    s << "AD MEDIATION\n";
    s << "initialised: " << (service.IsInitialized() ? "yes" : "no") << "\n";
    s << "country: " << (config.countryCode.empty() ? "-" : config.countryCode) << "\n";
    s << "consent dialog applies: " << (config.consentDialogApplies ? "yes" : "no") << "\n";
    if (vh && vh->above.adUnitsReport) s << vh->above.adUnitsReport();
    if (vh && vh->dataManager)
        s << "consent: analytics " << (vh->dataManager->GetGdprAnalytics() ? "yes" : "no") << ", ads "
          << (vh->dataManager->GetGdprAds() ? "yes" : "no") << "\n";
    if (tDebug) tDebug->SetText(s.str());
    // Shown last, so the panel appears with its text already filled in.
    debugPanel->SetActive(true);
    Log::Info("framework", "[GameUtils] ad mediation debugger opened");
}

}  // namespace Varnholt::GameUtils
