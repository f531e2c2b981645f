/*
 * Simulates an ad-mediation service: banner, interstitial and rewarded ads load, show, pay and
 * close on timers, with made-up adverts drawn on an overlay canvas. Each format has a slot that
 * moves from Empty through Loading to Ready, and the full-screen ones on to Showing and back to
 * Empty. OnPhase drives it: it runs down the waits, then delivers the queued events, so callers of
 * Load and Show get their answers through the queue and not inside the call. Initialize must
 * complete before a load can succeed. Fill, network, creative and revenue come from one seeded
 * generator, so a run can be repeated.
 */
#include "platform/services/simulatedads.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/data/json.h"
#include "platform/data/resources.h"
#include "platform/net/reachability.h"
#include "platform/services/eventlog.h"
#include "platform/ui/ui.h"

namespace platform {

namespace {

// Read once, by the service's constructor: a value set after the service exists does not reach it.
std::string g_adsOption;
uint64_t g_seed = 0;

constexpr const char* kService = "ad-mediation";
constexpr float kInitSeconds = 0.2f;

// A made-up game's advert: what the ad card and the banner strip show (its key art and store icon are
// drawn by tools/gen_sprites.cpp).
struct Creative {
    const char* title;
    const char* tagline;
    const char* rating;
    Color color;
    const char* art;
    const char* icon;
};
const Creative kCreatives[] = {
    {"TILE GARDEN",
     "Match three. Grow a garden.",
     "\u2605\u2605\u2605\u2605\u2605  4.8",
     {0.24f, 0.62f, 0.36f, 1},
     "Sprites/Ads/TileGarden",
     "Sprites/Ads/TileGardenIcon"},
    {"ORBIT MINER",
     "Dig the asteroid belt!",
     "\u2605\u2605\u2605\u2605\u2606  4.4",
     {0.42f, 0.3f, 0.72f, 1},
     "Sprites/Ads/OrbitMiner",
     "Sprites/Ads/OrbitMinerIcon"},
    {"TINY CHEF RUSH",
     "Serve 100 hungry customers",
     "\u2605\u2605\u2605\u2605\u2605  4.7",
     {0.9f, 0.5f, 0.18f, 1},
     "Sprites/Ads/TinyChefRush",
     "Sprites/Ads/TinyChefRushIcon"},
    {"WORD LANTERN",
     "Light up your vocabulary",
     "\u2605\u2605\u2605\u2605\u2606  4.5",
     {0.2f, 0.44f, 0.8f, 1},
     "Sprites/Ads/WordLantern",
     "Sprites/Ads/WordLanternIcon"},
};
constexpr int kCreativeCount = int(sizeof kCreatives / sizeof kCreatives[0]);

// Maps a creative id to a table entry by its number: "sim-creative-013" gives 13 % 4 = 1, the
// second advert. An id that does not match, such as an empty one, leaves 0. Adding the count
// before the second remainder keeps a negative number inside the table.
int CreativeIndex(const AdInfo& info) {
    int n = 0;
    std::sscanf(info.creativeId.c_str(), "sim-creative-%d", &n);
    return ((n % kCreativeCount) + kCreativeCount) % kCreativeCount;
}

// The size is added to the span between the anchors. With both anchors at one point it is the
// element's own size; with stretched anchors it is a margin, so zero fills the parent and a
// negative value leaves a gap.
GameObject* Place(const std::string& name, Transform* parent, glm::vec2 anchorMin, glm::vec2 anchorMax,
                  glm::vec2 pivot, glm::vec2 position, glm::vec2 size) {
    GameObject* go = CreateUIObject(name, parent);
    auto* rt = go->GetComponent<RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetPivot(pivot);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    return go;
}
// A child that covers its parent (labels on buttons).
GameObject* Fill(const std::string& name, Transform* parent) {
    return Place(name, parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
}
GameObject* Centered(const std::string& name, Transform* parent, glm::vec2 position, glm::vec2 size) {
    return Place(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
}
Image* AddImage(GameObject* go, Color color, const std::string& sprite = "", bool raycast = true) {
    auto* img = go->AddComponent<Image>();
    img->color = color;
    img->sprite = sprite;
    img->raycastTarget = raycast;
    return img;
}
Text* AddText(GameObject* go, const std::string& text, int size, Color color, bool bold = false,
              TextAnchor align = TextAnchor::MiddleCenter) {
    auto* t = go->AddComponent<Text>();
    t->SetText(text);
    t->fontSize = size;
    t->color = color;
    t->bold = bold;
    t->alignment = align;
    t->raycastTarget = false;
    return t;
}

// Overlays the built-in settings with those of an optional JSON asset. Each key stands alone: a
// missing one, or one of the wrong type, leaves its value as it was.
void ReadSettingsFile(SimulatedAdSettings& s) {
    auto asset = Resources::TryLoad<TextAsset>("Services/AdMediation");
    if (!asset) return;
    auto j = nlohmann::json::parse(asset->text(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        PLOG_WARN(kService, "Services/AdMediation: not a JSON object; the built-in settings are used");
        return;
    }
    auto num = [&](const char* key, auto& out) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (it->is_number())
            out = it->get<std::decay_t<decltype(out)>>();
        else
            PLOG_WARN(kService, "Services/AdMediation: '" << key << "' is not a number; kept");
    };
    num("fill", s.fill);
    num("latency", s.latency);
    num("interstitialSeconds", s.interstitialSeconds);
    num("rewardedSeconds", s.rewardedSeconds);
    num("rewardedSkipAfter", s.rewardedSkipAfter);
    num("bannerRefreshSeconds", s.bannerRefreshSeconds);
    num("bannerRevenueMin", s.bannerRevenueMin);
    num("bannerRevenueMax", s.bannerRevenueMax);
    num("interstitialRevenueMin", s.interstitialRevenueMin);
    num("interstitialRevenueMax", s.interstitialRevenueMax);
    num("rewardedRevenueMin", s.rewardedRevenueMin);
    num("rewardedRevenueMax", s.rewardedRevenueMax);
    if (auto it = j.find("countryCode"); it != j.end() && it->is_string()) s.countryCode = *it;
    if (auto it = j.find("consentDialogApplies"); it != j.end() && it->is_boolean())
        s.consentDialogApplies = *it;
    if (auto it = j.find("networks"); it != j.end() && it->is_array() && !it->empty()) {
        // The list replaces the built-in networks and does not extend them. Entries that are not
        // strings are dropped, which may leave it empty; the fallback at the end of the function
        // covers that.
        s.networks.clear();
        for (auto& n : *it)
            if (n.is_string()) s.networks.push_back(n);
    }
    if (auto it = j.find("fail"); it != j.end() && it->is_string()) {
        std::string err;
        if (!ParseAdsOption("fail=" + it->get<std::string>(), s, err))
            PLOG_WARN(kService, "Services/AdMediation: " << err);
    }
    // num checks types, not ranges, so the limits are applied here. NewCreative indexes the
    // network list and needs at least one entry.
    s.fill = std::clamp(s.fill, 0.f, 1.f);
    s.latency = std::max(0.f, s.latency);
    if (s.networks.empty()) s.networks.push_back("Quillfern Media");
}

}  // namespace

const char* FailName(SimulatedAdSettings::Fail fail) {
    switch (fail) {
        case SimulatedAdSettings::Fail::None:
            return "none";
        case SimulatedAdSettings::Fail::NoFill:
            return "nofill";
        case SimulatedAdSettings::Fail::LoadError:
            return "load";
        case SimulatedAdSettings::Fail::Display:
            return "display";
    }
    return "?";
}

// Parses a comma-separated list such as "fill=0.5,latency=2,fail=load" into a copy, which replaces
// the caller's settings only when every item was good; on an error nothing has changed and `error`
// says why. Empty items are skipped, and a repeated key takes its last value.
bool ParseAdsOption(const std::string& text, SimulatedAdSettings& into, std::string& error) {
    SimulatedAdSettings s = into;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (item.empty()) continue;
        auto eq = item.find('=');
        // Without "=" the key is the whole item and the value is empty: "fill" alone then fails in
        // number, not as an unknown key.
        std::string key = item.substr(0, eq), value = eq == std::string::npos ? "" : item.substr(eq + 1);
        auto number = [&](float lo, float hi, float& out) {
            char* end = nullptr;
            float v = std::strtof(value.c_str(), &end);
            // *end is nonzero when text follows the number, so "0.5x" is refused. NaN needs its
            // own test because both range comparisons are false for it.
            if (value.empty() || *end || !std::isfinite(v) || v < lo || v > hi) {
                error = key + "=" + value + ": expected a number from " + std::to_string(int(lo)) +
                        (hi < 1e6f ? " to " + std::to_string(int(hi)) : " up");
                return false;
            }
            out = v;
            return true;
        };
        if (key == "fill") {
            if (!number(0, 1, s.fill)) return false;
        } else if (key == "latency") {
            if (!number(0, 1e9f, s.latency)) return false;
        } else if (key == "fail") {
            if (value == "none")
                s.fail = SimulatedAdSettings::Fail::None;
            else if (value == "nofill")
                s.fail = SimulatedAdSettings::Fail::NoFill;
            else if (value == "load")
                s.fail = SimulatedAdSettings::Fail::LoadError;
            else if (value == "display")
                s.fail = SimulatedAdSettings::Fail::Display;
            else {
                error = "fail=" + value + ": the kind must be none, nofill, load or display";
                return false;
            }
        } else {
            error = item + ": expected fill=F, latency=S or fail=KIND";
            return false;
        }
    }
    into = s;
    return true;
}

void SimulatedAdService::SetCommandLine(std::string adsOption, uint64_t seed) {
    g_adsOption = std::move(adsOption);
    g_seed = seed;
}

AAdMediationService& AAdMediationService::Get() {
    return Engine::current().System<SimulatedAdService>();
}

// Three layers, each over the one before: built-in values, the settings asset, the command-line
// option. A bad option is dropped whole with a warning. The seed fixes the generator's start, so
// runs with the same seed and the same calls draw the same numbers.
SimulatedAdService::SimulatedAdService(Engine& engine) : _engine(engine) {
    ReadSettingsFile(_settings);
    std::string error;
    if (!g_adsOption.empty() && !ParseAdsOption(g_adsOption, _settings, error)) PLOG_WARN(kService, error);
    _settings.seed = g_seed;
    _rng = _settings.seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull;
}

SimulatedAdService::~SimulatedAdService() = default;

double SimulatedAdService::Uniform(double lo, double hi) {
    // splitmix64: the same numbers on every platform for the same seed.
    uint64_t z = (_rng += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits scaled by 2^-53 give a value from 0 up to, but not including, 1. Every call
    // moves _rng on, so an added or removed draw shifts all later results for a seed.
    double u = double(z >> 11) * (1.0 / 9007199254740992.0);
    return lo + (hi - lo) * u;
}

void SimulatedAdService::Note(const std::string& what) const {
    if (_verbose)
        Log::Info(kService, what);
    else
        Log::Debug(kService, what);
}

// Starts a short countdown that OnPhase finishes. When the service is already up, done is queued
// for the next delivery and not called from here. Without an SDK key nothing starts and done is
// not called.
void SimulatedAdService::Initialize(std::function<void(const AdSdkConfiguration&)> done) {
    if (_config.initialized) {
        if (done) Queue([this, done] { done(_config); });
        return;
    }
    if (_sdkKey.empty()) {
        PLOG_WARN(kService, "no SDK key is set: the ad-mediation service does not start");
        return;
    }
    _onInitialized = std::move(done);
    _initializing = true;
    _initWait = kInitSeconds;
    Note("initialising");
}

void SimulatedAdService::SetHasUserConsent(bool consent) {
    _consent = consent;
    ServiceEventLog::Append(kService, "consent", {{"has_user_consent", consent}});
}

void SimulatedAdService::SetIsAgeRestrictedUser(bool restricted) {
    _ageRestricted = restricted;
    Note(std::string("age-restricted user: ") + (restricted ? "yes" : "no"));
}

// The position has no effect: the overlay places the strip along the bottom edge. The banner is
// loaded here but stays hidden until ShowBanner.
void SimulatedAdService::CreateBanner(const std::string& adUnitId, BannerPosition) {
    _bannerCreated = true;
    Load(_banner, adUnitId);
}

// Read when the next creative is made; a banner already loaded keeps its placement.
void SimulatedAdService::SetBannerPlacement(const std::string&, const std::string& placement) {
    _bannerPlacement = placement;
}

void SimulatedAdService::ShowBanner(const std::string&) {
    if (!_bannerCreated) {
        PLOG_WARN(kService, "ShowBanner before CreateBanner: nothing to show");
        return;
    }
    _bannerShown = true;
    // Pays for a banner that finished loading while hidden. One still loading is paid in
    // FinishLoad, and the paid flag stops a hide and show from paying twice.
    if (_banner.state == State::Ready && !_banner.paid) PayImpression(_banner);
    UpdateOverlay();
}

void SimulatedAdService::HideBanner(const std::string&) {
    _bannerShown = false;
    UpdateOverlay();
}

// The creative id separates a first load, which has nothing to draw yet, from a refresh, during
// which the old advert stays up.
bool SimulatedAdService::bannerShowing() const {
    return _bannerShown && _banner.state != State::Empty && !_banner.info.creativeId.empty();
}

bool SimulatedAdService::IsInterstitialReady(const std::string&) const {
    return _inter.state == State::Ready;
}
bool SimulatedAdService::IsRewardedAdReady(const std::string&) const {
    return _reward.state == State::Ready;
}

// Moves a slot to Loading; OnPhase runs its wait down and calls FinishLoad. A request for a slot
// already loading or on screen only updates the unit and raises no event. Before initialisation
// the request fails with NotReady.
void SimulatedAdService::Load(Slot& slot, const std::string& unit) {
    if (!_config.initialized) {
        AdError e{AdError::NotReady, "the ad-mediation service is not initialised"};
        Queue([&slot, unit, e] { slot.events->onLoadFailed.Invoke(unit, e); });
        return;
    }
    slot.unit = unit;
    // A banner refresh keeps its current creative on screen while the next one loads.
    if (slot.state == State::Loading || slot.state == State::Showing) return;
    // A full-screen ad that is ready is kept until shown. The banner is let through because its
    // refresh starts from Ready.
    if (slot.state == State::Ready && &slot != &_banner) return;
    slot.state = State::Loading;
    slot.wait = _settings.latency;
    Note(std::string("load ") + slot.format);
}

AdInfo SimulatedAdService::NewCreative(const Slot& slot) {
    AdInfo info;
    info.adUnitId = slot.unit;
    info.adFormat = slot.format;
    int net = int(Uniform(0, double(_settings.networks.size())));
    net = std::clamp(net, 0, int(_settings.networks.size()) - 1);
    info.networkName = _settings.networks[size_t(net)];
    std::string lower = slot.format;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    info.networkPlacement = "sim_" + lower + "_" + std::to_string(net + 1);
    info.placement = &slot == &_banner ? _bannerPlacement : "";
    int creative = int(Uniform(0, 1000));
    char id[32];
    std::snprintf(id, sizeof id, "sim-creative-%03d", creative);
    info.creativeId = id;
    return info;
}

// Ends a load in one of three ways: network error, no fill or a new creative. A forced error or an
// offline device is tested first, and neither it nor a forced no-fill draws a number. Since
// Uniform(0, 1) stays below 1, a fill of 1 always passes the draw and a fill of 0 never does.
void SimulatedAdService::FinishLoad(Slot& slot) {
    using Fail = SimulatedAdSettings::Fail;
    bool banner = &slot == &_banner;
    AdError error;
    // Offline, no request reaches the service (as a real one's would not): no banner is filled on the
    // no-connection screen.
    if (_settings.fail == Fail::LoadError || !Reachability::IsReachable())
        error = {AdError::NetworkError, "network error: the ad request did not reach the service"};
    else if (_settings.fail == Fail::NoFill || Uniform(0, 1) >= double(_settings.fill))
        error = {AdError::NoFill, "no fill: no network had an ad for this request"};
    if (error.code != 0) {
        // A banner that failed to refresh keeps showing the ad it had.
        slot.state = banner && !slot.info.creativeId.empty() ? State::Ready : State::Empty;
        std::string unit = slot.unit;
        Note(std::string("load failed ") + slot.format + ": " + error.message);
        Queue([&slot, unit, error] { slot.events->onLoadFailed.Invoke(unit, error); });
        return;
    }
    slot.state = State::Ready;
    slot.info = NewCreative(slot);
    slot.paid = false;
    // Copied before any payment, so the loaded event carries no drawn revenue; queued first, so
    // handlers hear of the load before the payment.
    AdInfo info = slot.info;
    Note(std::string("loaded ") + slot.format + " from " + info.networkName);
    Queue([&slot, info] { slot.events->onLoaded.Invoke(info.adUnitId, info); });
    if (banner) {
        _bannerAge = 0;
        if (_bannerShown) PayImpression(slot);
        UpdateOverlay();
    }
}

// Draws the revenue, records the impression and queues the paid event. The amount is stored in the
// slot, so click, reward and hidden events copied from it later carry it too. Callers keep it to
// one payment per creative.
void SimulatedAdService::PayImpression(Slot& slot) {
    double lo = _settings.interstitialRevenueMin, hi = _settings.interstitialRevenueMax;
    if (&slot == &_banner) lo = _settings.bannerRevenueMin, hi = _settings.bannerRevenueMax;
    if (&slot == &_reward) lo = _settings.rewardedRevenueMin, hi = _settings.rewardedRevenueMax;
    slot.paid = true;
    slot.info.revenue = Uniform(lo, hi);
    AdInfo info = slot.info;
    ServiceEventLog::Append(kService, "impression",
                            {{"ad_format", info.adFormat},
                             {"network_name", info.networkName},
                             {"creative_id", info.creativeId},
                             {"revenue", info.revenue}});
    Queue([&slot, info] { slot.events->onRevenuePaid.Invoke(info.adUnitId, info); });
}

// Refuses when another full-screen ad is up or this slot is not ready, leaving the slot as it was.
// Each outcome reaches the caller as a queued event.
void SimulatedAdService::Show(Slot& slot, const std::string& unit) {
    if (_showing) {
        AdError e{AdError::DisplayFailed, "another full-screen ad is on screen"};
        AdInfo info = slot.info;
        Queue([&slot, unit, e, info] { slot.events->onDisplayFailed.Invoke(unit, e, info); });
        return;
    }
    if (slot.state != State::Ready) {
        AdError e{AdError::NotReady, "no ad is loaded"};
        AdInfo info = slot.info;
        Queue([&slot, unit, e, info] { slot.events->onDisplayFailed.Invoke(unit, e, info); });
        return;
    }
    AdInfo info = slot.info;
    if (_settings.fail == SimulatedAdSettings::Fail::Display) {
        // The loaded ad is spent: a display failure needs a new load, as with a real network.
        slot.state = State::Empty;
        AdError e{AdError::DisplayFailed, "the ad could not be displayed"};
        Note(std::string("display failed ") + slot.format);
        ServiceEventLog::Append(kService, "display_failed", {{"ad_format", info.adFormat}, {"code", e.code}});
        Queue([&slot, unit, e, info] { slot.events->onDisplayFailed.Invoke(unit, e, info); });
        return;
    }
    slot.state = State::Showing;
    // _showing and the times must be set before ShowCard, whose UpdateOverlay reads them to choose
    // the panel, the buttons and the countdown.
    _showing = &slot;
    _elapsed = 0;
    _rewardGranted = false;
    _remaining = &slot == &_reward ? _settings.rewardedSeconds : _settings.interstitialSeconds;
    ShowCard(slot);
    Note(std::string("show ") + slot.format);
    Queue([&slot, info] { slot.events->onDisplayed.Invoke(info.adUnitId, info); });
    PayImpression(slot);
}

// Ends the full-screen ad and spends it: the slot needs a new load. `early` only changes the log
// line; whether a reward was earned rests on _rewardGranted, which OnPhase sets. With no ad up the
// call does nothing.
void SimulatedAdService::Close(bool early) {
    if (!_showing) return;
    Slot& slot = *_showing;
    _showing = nullptr;
    _remaining = 0;
    slot.state = State::Empty;
    AdInfo info = slot.info;
    Note(std::string("closed ") + slot.format + (early ? " early" : ""));
    if (&slot == &_reward)
        ServiceEventLog::Append(kService, "rewarded_closed", {{"reward_granted", _rewardGranted}});
    Queue([&slot, info] { slot.events->onHidden.Invoke(info.adUnitId, info); });
    UpdateOverlay();
}

// One step per call: initialisation, loads, banner refresh, the full-screen ad, then delivery.
// That order lets an event raised by a timer reach its handlers in the same call. Unscaled time
// keeps ads running while the game's time scale is zero.
void SimulatedAdService::OnPhase(Phase, float) {
    float dt = _engine.time().unscaledDeltaTime;
    if (_initializing && (_initWait -= dt) <= 0) {
        _initializing = false;
        _config.initialized = true;
        _config.countryCode = _settings.countryCode;
        _config.consentDialogApplies = _settings.consentDialogApplies;
        ServiceEventLog::Append(kService, "initialized", {{"country_code", _config.countryCode}});
        if (auto done = std::move(_onInitialized)) done(_config);
    }
    for (Slot* s : {&_banner, &_inter, &_reward})
        if (s->state == State::Loading && (s->wait -= dt) <= 0) FinishLoad(*s);
    // The age grows only while a ready banner is shown, since the tests before it stop the
    // addition. Coming after the load loop, a refresh started here begins its wait at the next
    // call.
    if (_bannerShown && _banner.state == State::Ready && (_bannerAge += dt) >= _settings.bannerRefreshSeconds)
        Load(_banner, _banner.unit);
    if (_showing) {
        _elapsed += dt;
        float length = _showing == &_reward ? _settings.rewardedSeconds : _settings.interstitialSeconds;
        _remaining = std::max(0.f, length - _elapsed);
        // The reward is earned when the countdown ends, not when the ad is closed. It is queued
        // before UpdateOverlay can offer the close button, so it precedes the hidden event; the
        // flag limits it to one per showing.
        if (_showing == &_reward && _remaining <= 0 && !_rewardGranted) {
            _rewardGranted = true;
            AdInfo info = _reward.info;
            Note("reward granted");
            Queue([this, info] { rewarded.onRewardReceived.Invoke(info.adUnitId, info); });
        }
        UpdateOverlay();
    }
    // Events raised from here on (by the handlers themselves) wait for the next frame.
    std::vector<std::function<void()>> now;
    now.swap(_pending);
    for (auto& fn : now) fn();
}

GameObject* SimulatedAdService::Overlay() {
    if (_overlay) return _overlay.get();
    GameObject* root = CreateUIObject("AdMediationOverlay");
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = 1000;  // above every game canvas
    DontDestroyOnLoad(root);
    // Must be set before the UpdateOverlay at the end, which calls Overlay again and would
    // otherwise build another one without end.
    _overlay = root;
    Transform* rt = root->transform();
    const Color white{1, 1, 1, 1};

    // The banner strip across the bottom edge.
    GameObject* strip = Place("AdBanner", rt, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 200});
    AddImage(strip, {0.1f, 0.11f, 0.14f, 1});
    strip->AddComponent<Button>()->onClick.AddListener([this] {
        AdInfo info = _banner.info;
        ServiceEventLog::Append(kService, "click",
                                {{"ad_format", info.adFormat}, {"creative_id", info.creativeId}});
        Queue([this, info] { banner.onClicked.Invoke(info.adUnitId, info); });
    });
    GameObject* badge =
        Place("AdBadge", strip->transform(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {30, 0}, {110, 70});
    AddImage(badge, {1, 0.8f, 0.2f, 1}, "Sprites/Panel", false);
    AddText(Fill("Label", badge->transform()), "AD", 44, {0.1f, 0.1f, 0.1f, 1}, true);
    _bannerIcon =
        AddImage(Place("Icon", strip->transform(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {160, 0}, {160, 160}),
                 white, "", false);
    // Narrowing by 380 and moving right by 170 leaves 190 + 170 = 360 units free on the left,
    // clear of the icon that ends at 160 + 160 = 320, and 190 - 170 = 20 on the right.
    GameObject* label =
        Place("Text", strip->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {170, 0}, {-380, -20});
    _bannerText = AddText(label, "", 46, white, true);
    _bannerStrip = strip;

    // The full-screen ad: a backdrop that takes every touch, the card, the countdown and the buttons.
    GameObject* full = Place("AdFullscreen", rt, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    AddImage(full, {0.04f, 0.04f, 0.07f, 0.97f});
    full->AddComponent<EventTrigger>();
    _fullscreen = full;

    GameObject* card = Centered("AdCard", full->transform(), {0, -60}, {1080, 1900});
    AddImage(card, white);
    card->AddComponent<EventTrigger>();
    _card = card;
    // Key art across the top, then the store listing: icon, name, rating, tagline.
    AddImage(Centered("Art", card->transform(), {0, 470}, {1000, 625}), white, "", false);
    // ShowCard finds this child and the art by name, so "Icon" and "Art" must stay the same in
    // both places.
    AddImage(Centered("Icon", card->transform(), {0, -20}, {230, 230}), white, "", false);
    _cardTitle = AddText(Centered("Title", card->transform(), {0, -210}, {1000, 130}), "", 88, white, true);
    _cardRating =
        AddText(Centered("Rating", card->transform(), {0, -310}, {1000, 80}), "", 54, {1, 0.86f, 0.3f, 1});
    _cardTagline = AddText(Centered("Tagline", card->transform(), {0, -400}, {1000, 90}), "", 54, white);
    GameObject* install = Centered("bAdInstall", card->transform(), {0, -660}, {640, 200});
    Image* face = AddImage(install, {1, 1, 1, 1}, "Sprites/Panel");
    face->type = Image::Type::Sliced;  // a rounded button, not the panel stretched into an oval
    face->border = glm::vec4(24);
    AddText(Fill("Label", install->transform()), "PLAY FREE", 72, {0.12f, 0.12f, 0.16f, 1}, true);
    install->AddComponent<Button>()->onClick.AddListener([this] {
        if (!_showing) return;
        AdInfo info = _showing->info;
        // Taken at the press: by the time the queue runs the ad may be closed and _showing null.
        AdFormatEvents* ev = _showing->events;
        ServiceEventLog::Append(kService, "click",
                                {{"ad_format", info.adFormat}, {"creative_id", info.creativeId}});
        Queue([ev, info] { ev->onClicked.Invoke(info.adUnitId, info); });
    });

    GameObject* tag = Place("AdBadge", full->transform(), {0, 1}, {0, 1}, {0, 1}, {40, -60}, {130, 80});
    AddImage(tag, {1, 0.8f, 0.2f, 1}, "Sprites/Panel", false);
    AddText(Fill("Label", tag->transform()), "AD", 48, {0.1f, 0.1f, 0.1f, 1}, true);
    _countdownText = AddText(
        Place("_tAdCountdown", full->transform(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -60}, {760, 90}), "",
        56, white, true);

    // Close and skip share the top right corner; UpdateOverlay shows at most one of them, by
    // whether the countdown is done.
    GameObject* close = Place("bAdClose", full->transform(), {1, 1}, {1, 1}, {1, 1}, {-40, -40}, {150, 150});
    AddImage(close, white, "Sprites/Close");
    close->AddComponent<Button>()->onClick.AddListener([this] { Close(false); });
    _close = close;
    GameObject* skip = Place("bAdSkip", full->transform(), {1, 1}, {1, 1}, {1, 1}, {-40, -50}, {260, 110});
    AddImage(skip, {0.2f, 0.2f, 0.24f, 0.9f}, "Sprites/Panel");
    AddText(Fill("Label", skip->transform()), "SKIP", 52, white, true);
    skip->AddComponent<Button>()->onClick.AddListener([this] { Close(true); });
    _skip = skip;
    UpdateOverlay();
    return root;
}

void SimulatedAdService::ShowCard(const Slot& slot) {
    Overlay();
    const Creative& c = kCreatives[CreativeIndex(slot.info)];
    if (_card) _card->GetComponent<Image>()->color = c.color;
    if (_card) {
        if (Transform* art = _card->transform()->Find("Art"))
            art->gameObject()->GetComponent<Image>()->sprite = c.art;
        if (Transform* icon = _card->transform()->Find("Icon"))
            icon->gameObject()->GetComponent<Image>()->sprite = c.icon;
    }
    if (_cardTitle) _cardTitle->SetText(c.title);
    if (_cardRating) _cardRating->SetText(c.rating);
    if (_cardTagline) _cardTagline->SetText(c.tagline);
    UpdateOverlay();
}

void SimulatedAdService::UpdateOverlay() {
    // Nothing is built until there is an ad to draw; once the overlay exists the update always
    // runs, as it must also hide things.
    if (!_overlay && !_showing && !bannerShowing()) return;
    Overlay();
    bool full = _showing != nullptr;
    bool rewardedAd = _showing == &_reward;
    if (_fullscreen) _fullscreen->SetActive(full);
    if (_bannerStrip) {
        _bannerStrip->SetActive(bannerShowing());
        if (_bannerText && bannerShowing()) {
            const Creative& c = kCreatives[CreativeIndex(_banner.info)];
            _bannerText->SetText(std::string(c.title) + "  -  PLAY FREE");
            if (_bannerIcon) _bannerIcon->sprite = c.icon;
            _bannerStrip->GetComponent<Image>()->color = {c.color.r * 0.6f, c.color.g * 0.6f,
                                                          c.color.b * 0.6f, 1};
        }
    }
    if (!full) return;
    bool done = _remaining <= 0;
    if (_close) _close->SetActive(done);
    // With rewardedSkipAfter at 5 and a 15 s ad, skip is offered from 5 s until the countdown ends
    // and close takes over. Interstitials have no skip.
    if (_skip) _skip->SetActive(rewardedAd && !done && _elapsed >= _settings.rewardedSkipAfter);
    if (_countdownText) {
        // Rounded up so that 0.3 s left still reads 1 and 0 is not shown while the ad runs.
        int secs = int(std::ceil(_remaining));
        std::string text;
        if (rewardedAd)
            text = done ? "Reward earned!" : "Reward in " + std::to_string(secs) + " s";
        else
            text = done ? "" : "Ad closes in " + std::to_string(secs);
        _countdownText->SetText(text);
    }
}

}  // namespace platform
