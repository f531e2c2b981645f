/*
 * Runs the rating popup and decides when it may appear. RateManager passes the store ids to the
 * popup at start and asks for it after a completed level; the popup applies its own limits from
 * stored preferences and a flag for the current launch. Both the configuration and the request
 * after a level depend on RateBoxShow, while a direct Show does not.
 */
#include "framework/ratemanager.h"

#include <chrono>

#include "framework/vhmanager.h"
#include "platform/data/playerprefs.h"
#include "platform/services/browser.h"
#include "platform/services/device.h"
#include "platform/ui/graphic.h"

namespace Varnholt::GameUtils {

using namespace platform;

namespace {
// Whole days since the clock's epoch, so differences count calendar days of that clock and not
// spans of 24 hours.
int Today() {
    return int(std::chrono::floor<std::chrono::days>(Device::Now()).time_since_epoch().count());
}
}  // namespace

void RatePopup::Awake() {
    BaseManager::Awake();
    if (canvas) canvas->SetActive(false);
    // The listeners hold a reference instead of a bare this, so a click after the popup's
    // destruction finds it empty and does nothing.
    Ref<RatePopup> self = this;
    if (bRate)
        bRate->onClick.AddListener([self] {
            if (!self) return;
            // Stored before the page is opened and whether or not it can be, so one click on
            // "rate" ends the unforced requests even without a store id.
            PlayerPrefs::SetInt(RATE_DONE, 1);
            auto* vh = self->vhManager();
            if (self->configured() && vh && vh->vhConfig && !vh->vhConfig->storePageUrl.empty())
                Browser::OpenURL(vh->vhConfig->storePageUrl + self->_storeId);
            self->Close();
        });
    if (bLater)
        bLater->onClick.AddListener([self] {
            if (!self) return;
            PlayerPrefs::SetInt(RATE_LATER_DAY, Today());
            self->Close();
        });
    for (size_t i = 0; i < stars.size(); ++i)
        if (stars[i])
            stars[i]->onClick.AddListener([self, i] {
                if (self) self->SetRating(int(i) + 1);
            });
}

void RatePopup::Configure(const std::string& otherPlatformId, const std::string& storeId) {
    _otherId = otherPlatformId;
    _storeId = storeId;
}

bool RatePopup::Show(bool force) {
    if (!force) {
        if (_shownThisLaunch || PlayerPrefs::GetInt(RATE_DONE, 0) == 1) return false;
        // With "later" stored on day 10, days 10 to 12 are held back (12 - 10 = 2) and day 13
        // passes (3 is not below 3).
        if (PlayerPrefs::HasKey(RATE_LATER_DAY) &&
            Today() - PlayerPrefs::GetInt(RATE_LATER_DAY, 0) < LATER_DAYS)
            return false;
    }
    // Forced showings count too, so an unforced request later in the same launch is refused.
    _shownThisLaunch = true;
    SetRating(0);
    if (canvas) canvas->SetActive(true);
    return true;
}

void RatePopup::Close() {
    if (canvas) canvas->SetActive(false);
}

// Lights the stars with an index below n: a click on the third star (index 2) passes 3 and lights
// 0, 1 and 2. Zero greys them out, as Show does on opening.
void RatePopup::SetRating(int n) {
    _rating = n;
    for (size_t i = 0; i < stars.size(); ++i)
        if (stars[i])
            if (auto* img = stars[i]->gameObject()->GetComponent<Image>())
                img->color = int(i) < n ? Color{1.f, 0.82f, 0.25f, 1} : Color{0.42f, 0.47f, 0.56f, 1};
}

void RateManager::Start() {
    auto* vh = vhManager();
    if (!popup || !vh || !vh->vhConfig || !vh->vhConfig->RateBoxShow) return;
    popup->Configure(vh->vhConfig->appleId, Device::Info().appIdentifier);
}

void RateManager::Show(bool force) {
    if (popup) popup->Show(force);
}

void RateManager::OnGameFinished(bool levelComplete) {
    auto* vh = vhManager();
    if (levelComplete && vh && vh->vhConfig && vh->vhConfig->RateBoxShow) Show(false);
}

}  // namespace Varnholt::GameUtils
