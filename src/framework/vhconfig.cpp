/*
 * Turns JSON into a VHConfig and falls back to default values wherever the input fails. Create
 * picks the source, an override file or the named resource, and the text then passes through
 * FromText to FromJson, which copies it member by member with Field. Each fallback is local: a bad
 * field costs only that field, while unreadable or invalid text gives a whole default
 * configuration. The override path is static state shared by all callers, so it must be set before
 * Create runs.
 */
#include "framework/vhconfig.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "platform/core/log.h"
#include "platform/data/json.h"
#include "platform/data/resources.h"
#include "platform/services/device.h"

namespace Varnholt::GameUtils {

using nlohmann::json;

namespace {

// Reads j[name] into out when present and of a matching type; otherwise names the field (never its value).
template <class T>
void Field(const json& j, const char* name, T& out, const std::string& source) {
    auto it = j.find(name);
    // An absent field and an explicit null are treated alike: the default stays and nothing is
    // logged.
    if (it == j.end() || it->is_null()) return;
    // A number that does not fit the field (1e40 for an int) would convert to anything at all.
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        if (it->is_number()) {
            double d = it->template get<double>();
            // Fractions and values beyond the type's limits are refused: 2.5 fails because trunc
            // gives 2, and 1e40 exceeds the int maximum of 2147483647, while 2.0 passes as 2.
            // Writing the test as a negated "in range" also refuses NaN, for which every
            // comparison is false.
            if (!(std::trunc(d) == d && d >= double(std::numeric_limits<T>::min()) &&
                  d <= double(std::numeric_limits<T>::max()))) {
                PLOG_WARN("config", "[GameUtils][CONFIG]"
                                        << source << ": field '" << name
                                        << "' is not a whole number in range; the default is kept");
                return;
            }
        }
    }
    try {
        // The conversion throws on a mismatch before the assignment happens, so the member still
        // holds its default. For a list of strings, one element of another type rejects the whole
        // list.
        out = it->get<T>();
    } catch (const json::exception&) {
        PLOG_WARN("config", "[GameUtils][CONFIG]" << source << ": field '" << name
                                                  << "' has the wrong type; the default is kept");
    }
}

VHLogCategories ParseLogs(const json& v, const std::string& source) {
    // The mask keeps the three known category bits and drops the rest: 13 is binary 1101, and 13 &
    // 7 gives 5, which is GUResourceLoad plus AdMediation.
    if (v.is_number_integer()) return VHLogCategories(v.get<int>() & 7);
    int flags = 0;
    if (v.is_array()) {
        for (auto& e : v) {
            // An element that is not a string matches no category name and gets the same warning
            // as an unknown name. The other elements still count, so "GUResourceLoad", a typo and
            // "AdMediation" together give 1 | 4 = 5.
            std::string n = e.is_string() ? e.get<std::string>() : "";
            if (n == "GUResourceLoad")
                flags |= 1;
            else if (n == "GURequests")
                flags |= 2;
            else if (n == "AdMediation")
                flags |= 4;
            else
                PLOG_WARN("config",
                          "[GameUtils][CONFIG]" << source << ": unknown log category in activeLogs");
        }
    } else {
        PLOG_WARN("config", "[GameUtils][CONFIG]" << source << ": activeLogs is neither a number nor a list");
    }
    return VHLogCategories(flags);
}

// The asset loader: a configuration file always gives a configuration (defaults for what it lacks).
std::shared_ptr<VHConfig> LoadConfigAsset(const platform::AssetFile& f) {
    std::string text;
    // Only a file that cannot be read yields no object. Invalid JSON still yields a default
    // configuration, because FromText handles it.
    if (!platform::ReadWholeFile(f.file, text)) {
        PLOG_WARN("data", f.file.string() << ": cannot read the file");
        return nullptr;
    }
    return VHConfig::FromText(text, f.path);
}

}  // namespace

PLATFORM_REGISTER_ASSET_LOADER(VHConfig, &LoadConfigAsset, ".json");

std::string VHConfig::deviceKey() const {
    return platform::Device::UniqueIdentifier();
}

std::shared_ptr<VHConfig> VHConfig::FromJson(const json& j, const std::string& source) {
    // Starts from a complete default object that the calls below overwrite. A new member needs its
    // own Field call here, with the exact, case-sensitive JSON name; without one, its value in the
    // asset is ignored with no warning.
    auto c = std::make_shared<VHConfig>();
    if (!j.is_object()) {
        LogWarning(source + ": not a JSON object; using the defaults");
        return c;
    }
    Field(j, "gameVhId", c->gameVhId, source);
    Field(j, "Vibration", c->Vibration, source);
    Field(j, "VibrationDebugLog", c->VibrationDebugLog, source);
    Field(j, "SoundEffect", c->SoundEffect, source);
    Field(j, "SoundMusic", c->SoundMusic, source);
    Field(j, "NotifAuthorizationAlert", c->NotifAuthorizationAlert, source);
    Field(j, "NotifAuthorizationBadge", c->NotifAuthorizationBadge, source);
    Field(j, "NotifAuthorizationSound", c->NotifAuthorizationSound, source);
    // Unlike Field, this gives no warning when the value is not a list; the notifications simply
    // stay empty.
    if (auto it = j.find("NotificationsAuto"); it != j.end() && it->is_array()) {
        for (auto& n : *it) {
            // An entry that is not an object is skipped, but one with a bad field is kept with
            // that field's default: "minutes" of 2.5 leaves 0 and the rest of the entry is still
            // read.
            if (!n.is_object()) continue;
            Notification x;
            Field(n, "key", x.key, source);
            Field(n, "title", x.title, source);
            Field(n, "message", x.message, source);
            Field(n, "minutes", x.minutes, source);
            Field(n, "repeats", x.repeats, source);
            Field(n, "optionAlert", x.optionAlert, source);
            Field(n, "optionSound", x.optionSound, source);
            Field(n, "optionBadge", x.optionBadge, source);
            Field(n, "numberBadge", x.numberBadge, source);
            c->NotificationsAuto.push_back(std::move(x));
        }
    }
    Field(j, "ABVersion", c->ABVersion, source);
    Field(j, "ABForcedSample", c->ABForcedSample, source);
    Field(j, "ABSamples", c->ABSamples, source);
    Field(j, "ABDebugLog", c->ABDebugLog, source);
    Field(j, "RateBoxShow", c->RateBoxShow, source);
    Field(j, "BannerDisplayOnInit", c->BannerDisplayOnInit, source);
    Field(j, "BannerDisplayOnInitEditor", c->BannerDisplayOnInitEditor, source);
    // The two interstitial times are floats, so the whole-number test in Field does not apply and
    // 12.5 seconds is accepted as written.
    Field(j, "InterstitialInterval", c->InterstitialInterval, source);
    Field(j, "InterstitialFirstDelay", c->InterstitialFirstDelay, source);
    // Field cannot read this one, because the value may be either a number or a list of category
    // names. Null leaves the categories at None.
    if (auto it = j.find("activeLogs"); it != j.end() && !it->is_null())
        c->activeLogs = ParseLogs(*it, source);
    Field(j, "Name", c->Name, source);
    Field(j, "SocialAppId", c->SocialAppId, source);
    Field(j, "SocialClientToken", c->SocialClientToken, source);
    Field(j, "appleId", c->appleId, source);
    Field(j, "MmpPrimary", c->MmpPrimary, source);
    Field(j, "MmpPrimaryAppToken", c->MmpPrimaryAppToken, source);
    Field(j, "MmpSecondary", c->MmpSecondary, source);
    Field(j, "AdNetworkAppIdIos", c->AdNetworkAppIdIos, source);
    Field(j, "AdNetworkAppIdAndroid", c->AdNetworkAppIdAndroid, source);
    Field(j, "IosInterstitial", c->IosInterstitial, source);
    Field(j, "IosRewarded", c->IosRewarded, source);
    Field(j, "IosBanner", c->IosBanner, source);
    Field(j, "AndroidInterstitial", c->AndroidInterstitial, source);
    Field(j, "AndroidRewarded", c->AndroidRewarded, source);
    Field(j, "AndroidBanner", c->AndroidBanner, source);
    Field(j, "SecondNetworkAppIdIos", c->SecondNetworkAppIdIos, source);
    Field(j, "SecondNetworkInterstitialIos", c->SecondNetworkInterstitialIos, source);
    Field(j, "SecondNetworkRewardedIos", c->SecondNetworkRewardedIos, source);
    Field(j, "SecondNetworkBannerIos", c->SecondNetworkBannerIos, source);
    Field(j, "SecondNetworkAppIdAndroid", c->SecondNetworkAppIdAndroid, source);
    Field(j, "SecondNetworkInterstitialAndroid", c->SecondNetworkInterstitialAndroid, source);
    Field(j, "SecondNetworkRewardedAndroid", c->SecondNetworkRewardedAndroid, source);
    Field(j, "SecondNetworkBannerAndroid", c->SecondNetworkBannerAndroid, source);
    Field(j, "sdkKey", c->sdkKey, source);
    Field(j, "secondaryMmpApiKey", c->secondaryMmpApiKey, source);
    Field(j, "gamesApiUrlProd", c->gamesApiUrlProd, source);
    Field(j, "gamesApiUrlDev", c->gamesApiUrlDev, source);
    // Both timeouts are ints, so a fractional value such as 2500.5 is refused and the defaults of
    // 5000 and 10000 milliseconds stay.
    Field(j, "gamesApiConnectTimeoutMs", c->gamesApiConnectTimeoutMs, source);
    Field(j, "gamesApiTimeoutMs", c->gamesApiTimeoutMs, source);
    Field(j, "reachabilityProbeUrl", c->reachabilityProbeUrl, source);
    Field(j, "dataPrivacyUrl", c->dataPrivacyUrl, source);
    Field(j, "storePageUrl", c->storePageUrl, source);
    return c;
}

std::shared_ptr<VHConfig> VHConfig::Create() {
    // An override replaces the resource completely: if that file cannot be read, the result is the
    // defaults, not the resource. Each such call reads the file again and returns a separate
    // object, and no path through Create returns null.
    if (!_overrideFile.empty()) return LoadFile(_overrideFile);
    if (auto c = platform::Resources::TryLoad<VHConfig>(RESOURCE_NAME)) return c;
    LogWarning(RESOURCE_NAME + " not found; using the defaults of a new configuration");
    return std::make_shared<VHConfig>();
}

std::shared_ptr<VHConfig> VHConfig::LoadFile(const std::string& path) {
    std::string text;
    if (!platform::ReadWholeFile(path, text)) {
        LogWarning("cannot read " + path + "; using the defaults of a new configuration");
        return std::make_shared<VHConfig>();
    }
    return FromText(text, path);
}

std::shared_ptr<VHConfig> VHConfig::FromText(const std::string& text, const std::string& source) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value to
    // test for. Text that is valid JSON but not an object, such as a list, passes here and is
    // caught in FromJson.
    auto j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        LogWarning(source + " is not valid JSON; using the defaults of a new configuration");
        return std::make_shared<VHConfig>();
    }
    return FromJson(j, source);
}

void VHConfig::SetOverrideFile(const std::string& path) {
    // Only the path is stored. The file is first opened by the next Create, and configurations
    // already handed out do not change.
    _overrideFile = path;
}

void VHConfig::LogWarning(const std::string& msg) {
    // Not filtered by activeLogs, since these warnings can come before that field has been read or
    // when no configuration could be read at all.
    platform::Log::Warning("config", "[GameUtils][CONFIG]" + msg);
}

}  // namespace Varnholt::GameUtils
