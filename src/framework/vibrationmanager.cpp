/*
 * Sends every haptic request through one gate, which checks the switches and then a waiting time
 * per pattern and key before it plays. The public methods differ only in the preset and prefix
 * they pass, and SmartImpact picks among three of them by strength. The map of next allowed times
 * is the only state, with one entry for each distinct key that has played.
 */
#include "framework/vibrationmanager.h"

#include "framework/vhdatamanager.h"
#include "framework/vhmanager.h"
#include "platform/core/time.h"

namespace Varnholt::GameUtils {

using platform::HapticPreset;

void VibrationManager::Vibrate(HapticPreset preset, const char* prefix, float delta, const std::string& key) {
    VHManager* vh = vhManager();
    // Both switches are tested before the map is touched, so a request they refuse starts no wait.
    if (!vh || !vh->vhConfig || !vh->vhConfig->Vibration) return;
    if (!vh->dataManager || !vh->dataManager->GetVibration()) return;
    std::string k = prefix + key;
    float now = platform::Time::time();
    auto it = _vibrations.find(k);
    // Played at 2.00 with a delta of 0.03, a key is refused at 2.01 and free again from 2.03. A
    // refused request returns before the write below, so it does not prolong the wait.
    if (it != _vibrations.end() && now < it->second) return;
    _vibrations[k] = now + delta;
    platform::Haptics::Play(preset);
}

void VibrationManager::Selection(float d, const std::string& k) {
    Vibrate(HapticPreset::Selection, "Selection-", d, k);
}
void VibrationManager::Success(float d, const std::string& k) {
    Vibrate(HapticPreset::Success, "Success-", d, k);
}
void VibrationManager::Warning(float d, const std::string& k) {
    Vibrate(HapticPreset::Warning, "Warning-", d, k);
}
void VibrationManager::Failure(float d, const std::string& k) {
    Vibrate(HapticPreset::Failure, "Failure-", d, k);
}
void VibrationManager::LightImpact(float d, const std::string& k) {
    Vibrate(HapticPreset::LightImpact, "LightImpact-", d, k);
}
void VibrationManager::MediumImpact(float d, const std::string& k) {
    Vibrate(HapticPreset::MediumImpact, "MediumImpact-", d, k);
}
void VibrationManager::HeavyImpact(float d, const std::string& k) {
    Vibrate(HapticPreset::HeavyImpact, "HeavyImpact-", d, k);
}
void VibrationManager::RigidImpact(float d, const std::string& k) {
    Vibrate(HapticPreset::RigidImpact, "RigidImpact-", d, k);
}
void VibrationManager::SoftImpact(float d, const std::string& k) {
    Vibrate(HapticPreset::SoftImpact, "SoftImpact-", d, k);
}

// The bounds are strict: exactly 0.66f is medium and 0.33f is light. Each strength has its own
// prefix and so its own wait: 0.5 followed at once by 0.7 can play both.
void VibrationManager::SmartImpact(float impact, float delta, const std::string& key) {
    if (impact > 0.66f)
        HeavyImpact(delta, key);
    else if (impact > 0.33f)
        MediumImpact(delta, key);
    else
        LightImpact(delta, key);
}

}  // namespace Varnholt::GameUtils
