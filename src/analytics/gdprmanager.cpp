/*
 * Builds the partner list, shows it as buttons and walks the player through the consent steps. The
 * constructor fills privacies; Awake turns them into buttons through InitPrivacies, hides the
 * screen and wires the step buttons. Show loads the stored answers into the toggles, keeps the
 * caller's action and opens step 1. Accepting writes the answers through the data manager and ends
 * in Close, which hides the screen and runs that action once.
 */
#include "analytics/gdprmanager.h"

#include "framework/i18nmanager.h"
#include "framework/vhdatamanager.h"
#include "framework/vhmanager.h"
#include "platform/data/prefab.h"
#include "platform/services/browser.h"

namespace Varnholt::GameUtils {

using namespace platform;

GdprManager::GdprManager() {
    // The ad-mediation and attribution partners whose policies the player can read. Their pages are
    // content of the store listing; the addresses here are the studio's partner pages.
    // The companies are made up, as the simulated services are; the first three ad networks are the ones
    // the simulated mediation reports impressions from (assets/Services/AdMediation.json).
    const char* const partners[][3] = {
        {"Tallowmere", "tallowmere", "GDPR_ROLE_MEDIATION"},
        {"Cindervale Labs", "cindervale", "GDPR_ROLE_ATTRIBUTION"},
        {"Mossgate Measure", "mossgate", "GDPR_ROLE_ATTRIBUTION"},
        {"Harlowfield Insights", "harlowfield", "GDPR_ANALYTICS_LABEL"},
        {"Chatterwick", "chatterwick", "GDPR_ROLE_SOCIAL"},
        {"Quillfern Media", "quillfern", "GDPR_ROLE_AD_NETWORK"},
        {"Brackenfold Ads", "brackenfold", "GDPR_ROLE_AD_NETWORK"},
        {"Saltmarsh Digital", "saltmarsh", "GDPR_ROLE_AD_NETWORK"},
        {"Corvane Mobile", "corvane", "GDPR_ROLE_AD_NETWORK"},
        {"Oakhaven Reach", "oakhaven", "GDPR_ROLE_AD_NETWORK"},
        {"Amberwick Ads", "amberwick", "GDPR_ROLE_AD_NETWORK"},
        {"Fennimore Media", "fennimore", "GDPR_ROLE_AD_NETWORK"},
        {"Larkspire Network", "larkspire", "GDPR_ROLE_AD_NETWORK"},
        {"Thistledown Ads", "thistledown", "GDPR_ROLE_AD_NETWORK"},
        {"Wrenbury Mobile", "wrenbury", "GDPR_ROLE_AD_NETWORK"},
        {"Stackmere", "stackmere", ""},
        {"Nimbuscove Hosting", "nimbuscove", ""},
        {"Helpwick", "helpwick", ""},
    };
    // The slug ends the partner's link, and each entry starts out displayed. Of the 18 rows, the
    // loop below hides indexes 15 to 17 by position, so a partner with a page must be inserted
    // above those three.
    for (auto& [label, slug, role] : partners)
        privacies.push_back(
            {label, std::string("https://privacy.varnholt.example/partners/") + slug, true, role});
    // The last three process data for the studio alone and have no partner page of their own.
    for (size_t i = privacies.size() - 3; i < privacies.size(); ++i) privacies[i].display = false;
}

void GdprManager::Awake() {
    BaseManager::Awake();
    InitPrivacies();
    HideAllSteps();
    Ref<GdprManager> self = this;
    auto on = [self](void (GdprManager::*fn)()) {
        return [self, fn] {
            if (self) (self.get()->*fn)();
        };
    };
    if (bS1Accept) bS1Accept->onClick.AddListener(on(&GdprManager::Accept));
    if (bS2Accept) bS2Accept->onClick.AddListener(on(&GdprManager::Accept));
    if (bS1No) bS1No->onClick.AddListener(on(&GdprManager::ShowStep2));
    if (bS2Next) bS2Next->onClick.AddListener(on(&GdprManager::ShowStep3));
    if (bS3Back) bS3Back->onClick.AddListener(on(&GdprManager::ShowStep2));
    // Unlike Accept, this stores what the two toggles show; a toggle that is not set leaves its
    // stored answer untouched. Both are written before Close, so the action it runs can read the
    // new answers.
    if (bS3Accept)
        bS3Accept->onClick.AddListener([self] {
            if (!self) return;
            if (auto* vh = self->vhManager(); vh && vh->dataManager) {
                if (self->togAnalytics) vh->dataManager->SetGdprAnalytics(self->togAnalytics->isOn());
                if (self->togAds) vh->dataManager->SetGdprAds(self->togAds->isOn());
            }
            self->Close();
        });
    // Translations bring the placeholder back: put the name in again after every language switch.
    if (auto* vh = vhManager(); vh && vh->i18nManager)
        vh->i18nManager->onChange.AddListener([self] {
            if (!self) return;
            self->ApplyGameName();
            self->TranslateRoles();
        });
}

// Creates one button per displayed partner, and none without the prefab or the grid. It appends to
// the grid and to _roles, so a second call would double both.
void GdprManager::InitPrivacies() {
    if (!pfBPrivacy || !gridPrivacies) return;
    int shown = 0;
    for (const Privacy& p : privacies) {
        if (!p.display) continue;
        Ref<GameObject> b = Instantiate(pfBPrivacy, gridPrivacies->transform());
        if (!b) continue;
        b->SetActive(true);
        // Two columns, top down.
        if (auto* rt = b->GetComponent<RectTransform>())
            rt->SetAnchoredPosition({shown % 2 == 0 ? -250.f : 250.f, 420.f - 120.f * float(shown / 2)});
        // Only buttons that were created count, so a hidden partner leaves no gap. The fourth
        // button is placed with shown = 3: x is 250 and y is 420 - 120 * 1 = 300, as the integer
        // division drops the remainder.
        ++shown;
        if (auto* t = b->GetComponentInChildren<Text>(true)) t->SetText(p.label);
        if (Transform* role = b->transform()->Find("Role"))
            if (auto* t = role->gameObject()->GetComponent<Text>()) {
                // The key is kept beside its text because the role stays blank until Show or a
                // language switch calls TranslateRoles.
                _roles.push_back({t, p.role});
                t->SetText("");
            }
        if (auto* button = b->GetComponent<Button>()) {
            std::string link = p.link;
            button->onClick.AddListener([link] { Browser::OpenURL(link); });
        }
    }
}

void GdprManager::TranslateRoles() {
    for (auto& [text, key] : _roles)
        if (text) text->SetText(key.empty() ? std::string() : I18nManager::Tr(key));
}

void GdprManager::Show(std::function<void()> action) {
    TranslateRoles();
    auto* vh = vhManager();
    if (vh && vh->dataManager) {
        if (togAnalytics) togAnalytics->SetIsOnWithoutNotify(vh->dataManager->GetGdprAnalytics());
        if (togAds) togAds->SetIsOnWithoutNotify(vh->dataManager->GetGdprAds());
    }
    _action = std::move(action);
    ShowStep(step1);
}

void GdprManager::Accept() {
    if (auto* vh = vhManager(); vh && vh->dataManager) {
        vh->dataManager->SetGdprAnalytics(true);
        vh->dataManager->SetGdprAds(true);
    }
    Close();
}

void GdprManager::Close() {
    HideAllSteps();
    // The action leaves the member before it runs: it may call Show again, and clearing _action
    // afterwards would wipe the new one.
    auto action = std::move(_action);
    _action = nullptr;
    if (action) action();
}

void GdprManager::ShowStep(const Ref<GameObject>& step) {
    // HideAllSteps also switches the canvas off, so the canvas has to be switched on after it.
    HideAllSteps();
    if (canvas) canvas->SetActive(true);
    if (step) step->SetActive(true);
    // A step's texts take their translation when first shown; the name goes in after that.
    ApplyGameName();
}

void GdprManager::HideAllSteps() {
    for (auto* s : {&step1, &step2, &step3})
        if (*s) (*s)->SetActive(false);
    if (canvas) canvas->SetActive(false);
}

void GdprManager::ApplyGameName() {
    auto* vh = vhManager();
    std::string name =
        vh && vh->vhConfig && !vh->vhConfig->Name.empty() ? vh->vhConfig->Name : "Cockpit Rush";
    for (auto& t : texts) {
        if (!t) continue;
        std::string s = t->text();
        // The search resumes behind the inserted name, so a name that itself contains the
        // placeholder cannot loop forever. In "[GAME] uses [GAME]" with the 12-character default,
        // the first hit is at 0, the search goes on from 12 and finds the second at 18.
        for (size_t at = s.find("[GAME]"); at != std::string::npos; at = s.find("[GAME]", at + name.size()))
            s.replace(at, 6, name);
        if (s != t->text()) t->SetText(s);
    }
}

}  // namespace Varnholt::GameUtils
