#pragma once
// RateManager: wraps the store-rating popup: configures it, tells the ads manager whether it is open (no
// interstitial goes over it) and shows it.
//
// RatePopup is this platform's rating popup, drawn by the game: five stars, "rate" (opens the store page in
// the browser, and the popup never asks again) and "later". Its own rules when not forced: never again
// after "rate", not within 3 days of a "later", at most once a launch.
#include <string>
#include <vector>

#include "framework/basemanager.h"
#include "platform/ui/button.h"

namespace Varnholt::GameUtils {

class RatePopup : public BaseManager {
  public:
    static inline const std::string RATE_DONE = "VH_RATE_DONE";
    static inline const std::string RATE_LATER_DAY = "VH_RATE_LATER_DAY";
    static constexpr int LATER_DAYS = 3;

    platform::Ref<platform::GameObject> canvas;
    platform::Ref<platform::Button> bRate, bLater;
    std::vector<platform::Ref<platform::Button>> stars;

    void Awake() override;
    // The store ids on the other mobile platform and on this one; unset: "rate" only closes.
    void Configure(const std::string& otherPlatformId, const std::string& storeId);
    bool configured() const { return !_storeId.empty(); }
    // False when the rules hold it back (unless forced).
    bool Show(bool force);
    bool isOpen() const { return canvas && canvas->activeSelf(); }
    int rating() const { return _rating; }

  private:
    void Close();
    void SetRating(int stars);
    std::string _storeId, _otherId;
    bool _shownThisLaunch = false;
    int _rating = 0;
};

class RateManager : public BaseManager {
  public:
    platform::Ref<RatePopup> popup;

    void Start() override;
    bool IsShow() const { return popup && popup->isOpen(); }
    void Show(bool force);
    void OnGameFinished(bool levelComplete);
};

}  // namespace Varnholt::GameUtils
