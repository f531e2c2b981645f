#pragma once
// SimulatedAdService: the ad-mediation service of desktop and headless builds, where no ad network is
// reachable. It behaves like a mediation SDK: loads take time and may fail (no fill, network error), a
// show may fail, and shown ads are real overlays drawn with the engine's own UI on a canvas above the
// game's:
//   - interstitial: a full-screen ad card with a countdown ("_tAdCountdown"); the close button "bAdClose"
//     appears when it reaches 0;
//   - rewarded: the same with a longer countdown; "bAdSkip" closes it early (no reward); at 0 the reward
//     is granted and "bAdClose" appears;
//   - banner: a strip at the bottom of the screen ("AdBanner"), refreshed every `bannerRefreshSeconds`.
// Tapping the card's "bAdInstall" (or the banner) is an ad click. Every displayed ad pays a plausible
// revenue. Countdowns and loads run in real (unscaled) time, so they go on while the game is frozen;
// headless runs are reproducible from the seed.
//
// Settings come from the resource "Services/AdMediation" (JSON with the fields of SimulatedAdSettings),
// then from the command line's "--ads fill=F,latency=S,fail=KIND" (KIND: none, nofill, load, display).
// What the service receives and shows is written to the service event log (service "ad-mediation").
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/services/admediation.h"

namespace platform {

class GameObject;
class Text;
class Image;

struct SimulatedAdSettings {
    enum class Fail { None, NoFill, LoadError, Display };
    float fill = 1;        // chance that a load finds an ad, 0..1
    float latency = 0.5f;  // seconds from a load request to its answer
    Fail fail = Fail::None;
    float interstitialSeconds = 5;  // countdown before an interstitial may be closed
    float rewardedSeconds = 15;     // length of a rewarded ad
    float rewardedSkipAfter = 1;    // a rewarded ad can be closed early after this
    float bannerRefreshSeconds = 30;
    std::string countryCode = "FR";
    bool consentDialogApplies = true;
    std::vector<std::string> networks{"Quillfern Media", "Brackenfold Ads", "Saltmarsh Digital"};
    // Revenue of one impression, US dollars, drawn uniformly in [min, max].
    double bannerRevenueMin = 0.00002, bannerRevenueMax = 0.00009;
    double interstitialRevenueMin = 0.002, interstitialRevenueMax = 0.012;
    double rewardedRevenueMin = 0.006, rewardedRevenueMax = 0.02;
    uint64_t seed = 0;
};

const char* FailName(SimulatedAdSettings::Fail fail);
// Applies "fill=F,latency=S,fail=KIND" (any subset, any order) to `into`; false with a reason on bad text.
bool ParseAdsOption(const std::string& text, SimulatedAdSettings& into, std::string& error);

class SimulatedAdService final : public AAdMediationService, public ISystem {
  public:
    explicit SimulatedAdService(Engine& engine);
    ~SimulatedAdService() override;

    // The command line's part of the settings (an "--ads" text and the run's seed), applied over the
    // settings file by every service created afterwards. Empty text: the file alone.
    static void SetCommandLine(std::string adsOption, uint64_t seed);

    SimulatedAdSettings& settings() { return _settings; }

    // AAdMediationService
    void SetSdkKey(const std::string& key) override { _sdkKey = key; }
    void SetUserId(const std::string& id) override { _userId = id; }
    void SetVerboseLogging(bool on) override { _verbose = on; }
    void Initialize(std::function<void(const AdSdkConfiguration&)> done) override;
    bool IsInitialized() const override { return _config.initialized; }
    AdSdkConfiguration GetSdkConfiguration() const override { return _config; }
    void SetHasUserConsent(bool consent) override;
    void SetIsAgeRestrictedUser(bool restricted) override;
    void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
    void SetBannerPlacement(const std::string& adUnitId, const std::string& placement) override;
    void ShowBanner(const std::string& adUnitId) override;
    void HideBanner(const std::string& adUnitId) override;
    void LoadInterstitial(const std::string& adUnitId) override { Load(_inter, adUnitId); }
    bool IsInterstitialReady(const std::string& adUnitId) const override;
    void ShowInterstitial(const std::string& adUnitId) override { Show(_inter, adUnitId); }
    void LoadRewardedAd(const std::string& adUnitId) override { Load(_reward, adUnitId); }
    bool IsRewardedAdReady(const std::string& adUnitId) const override;
    void ShowRewardedAd(const std::string& adUnitId) override { Show(_reward, adUnitId); }

    // What a player sees, for tests and the bot.
    bool fullscreenShowing() const { return _showing != nullptr; }
    bool bannerShowing() const;
    bool hasUserConsent() const { return _consent; }
    // Seconds left on the shown full-screen ad's countdown (0 when none).
    float countdown() const { return _remaining; }

    // ISystem: answers loads, runs countdowns, delivers events (after the UI took this frame's taps).
    unsigned phases() const override { return unsigned(Phase::Input); }
    int order() const override { return -100; }
    void OnPhase(Phase phase, float dt) override;

  private:
    enum class State { Empty, Loading, Ready, Showing };
    struct Slot {
        Slot(const char* f, AdFormatEvents* e) : format(f), events(e) {}
        const char* format;  // "BANNER", "INTER", "REWARDED"
        AdFormatEvents* events;
        std::string unit;
        State state = State::Empty;
        float wait = 0;  // seconds until the load answers
        AdInfo info;
        bool paid = false;  // banner: the current creative's impression was paid
    };

    void Load(Slot& slot, const std::string& unit);
    void Show(Slot& slot, const std::string& unit);
    void FinishLoad(Slot& slot);
    void Close(bool early);
    void PayImpression(Slot& slot);
    AdInfo NewCreative(const Slot& slot);
    double Uniform(double lo, double hi);
    void Queue(std::function<void()> fn) { _pending.push_back(std::move(fn)); }
    void Note(const std::string& what) const;

    // The overlay, built on first use and again if a scene change removed it.
    GameObject* Overlay();
    void ShowCard(const Slot& slot);
    void UpdateOverlay();

    Engine& _engine;
    SimulatedAdSettings _settings;
    uint64_t _rng;
    std::string _sdkKey, _userId;
    bool _verbose = false, _consent = false, _ageRestricted = false;
    AdSdkConfiguration _config;
    bool _initializing = false;
    float _initWait = 0;
    std::function<void(const AdSdkConfiguration&)> _onInitialized;

    Slot _banner{"BANNER", &banner}, _inter{"INTER", &interstitial}, _reward{"REWARDED", &rewarded};
    bool _bannerCreated = false, _bannerShown = false;
    std::string _bannerPlacement;
    float _bannerAge = 0;

    Slot* _showing = nullptr;
    float _remaining = 0, _elapsed = 0;
    bool _rewardGranted = false;
    std::vector<std::function<void()>> _pending;

    Ref<GameObject> _overlay, _fullscreen, _bannerStrip, _close, _skip;
    Ref<Text> _countdownText, _cardTitle, _cardRating, _cardTagline, _bannerText;
    Ref<Image> _bannerIcon;
    Ref<GameObject> _card;
};

}  // namespace platform
