/*
 * Assigns the install one A/B sample name and answers questions about it. Everything goes through
 * GetPlayerSample: its first call draws if the preference key is absent, reads the stored name
 * back and caches it in _sample for later calls. Names start with the configured version, so a
 * name stored under another version matches no current sample.
 */
#include "analytics/abtestingmanager.h"

#include "framework/vhmanager.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/data/playerprefs.h"

namespace Varnholt::GameUtils {

using namespace platform;

namespace {
std::string Trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}
}  // namespace

void ABTestingManager::Start() {
    auto* vh = vhManager();
    if (vh && vh->vhConfig && vh->vhConfig->ABDebugLog) {
        // An empty sample (no test configured) says so rather than ending the line on nothing.
        std::string sample = GetPlayerSample();
        Log::Info("ab", "[AB Testing] : " +
                            (sample.empty() ? "none (no A/B samples in the configuration)" : sample));
    }
}

int ABTestingManager::Version() const {
    auto* vh = vhManager();
    return vh && vh->vhConfig ? vh->vhConfig->ABVersion : 1;
}

// A draw happens only while the preference key is missing, so a stored empty name also counts as
// drawn.
std::string ABTestingManager::GetPlayerSample() {
    if (_sample) return *_sample;
    if (!IsSample()) Draw();
    _sample = GetSample();
    auto* vh = vhManager();
    // In development builds the forced sample replaces only the cached name; the stored draw stays
    // as it was.
    if (VHManager::developmentBuild && vh && vh->vhConfig && !vh->vhConfig->ABForcedSample.empty())
        _sample = ConvertSample(vh->vhConfig->ABForcedSample, false);
    return *_sample;
}

std::vector<std::string> ABTestingManager::GetABSamples() const {
    std::vector<std::string> out;
    auto* vh = vhManager();
    // Without configured samples the control group is left out too, so the list is empty, never
    // control alone.
    if (!vh || !vh->vhConfig || vh->vhConfig->ABSamples.empty()) return out;
    out.push_back(ConvertSample("control"));
    for (const std::string& s : vh->vhConfig->ABSamples) out.push_back(ConvertSample(s));
    return out;
}

float ABTestingManager::GetABPercent() const {
    auto n = GetABSamples().size();
    return n == 0 ? 0.f : 1.f / float(n);
}

// With version 2, " blue " becomes "2-blue", or plain "blue" when allVersion is true.
std::string ABTestingManager::ConvertSample(const std::string& sample, bool allVersion) const {
    return allVersion ? Trim(sample) : std::to_string(Version()) + "-" + Trim(sample);
}

bool ABTestingManager::IsPlayerSample(const std::string& a) {
    // Answers can be remembered because _sample does not change once GetPlayerSample has set it.
    if (auto it = _results.find(a); it != _results.end()) return it->second;
    bool is = GetPlayerSample() == ConvertSample(a, false);
    _results[a] = is;
    return is;
}

bool ABTestingManager::IsPlayerSampleContains(const std::string& a) {
    std::string sample = GetPlayerSample();
    std::string prefix = std::to_string(Version()) + "-";
    return sample.rfind(prefix, 0) == 0 && sample.find(a) != std::string::npos;
}

std::string ABTestingManager::GetSample() const {
    return PlayerPrefs::GetString(PLAYER_SAMPLE, "");
}

// No value deletes the key, which lets a later launch draw again; an empty string keeps it.
void ABTestingManager::SetSample(const std::optional<std::string>& sample) {
    if (sample)
        PlayerPrefs::SetString(PLAYER_SAMPLE, *sample);
    else
        PlayerPrefs::DeleteKey(PLAYER_SAMPLE);
}

bool ABTestingManager::IsSample() const {
    return PlayerPrefs::HasKey(PLAYER_SAMPLE);
}

// Splits 0 to 1 into equal slices. With two configured samples plus control, percent is 1/3: r =
// 0.5 fails 0.333, passes 0.667 and picks the first configured sample.
void ABTestingManager::Draw() {
    std::vector<std::string> samples = GetABSamples();
    float r = Random::value();
    float percent = GetABPercent();
    std::string chosen;
    for (size_t i = 0; i < samples.size(); ++i)
        if (r < percent * float(i + 1)) {
            chosen = samples[i];
            break;
        }
    SetSample(chosen);
}

}  // namespace Varnholt::GameUtils
