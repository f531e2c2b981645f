#pragma once
// VibrationManager: plays the haptics service's preset patterns on request, behind the configuration's and
// the player's vibration switches, and never repeats one pattern and key faster than the caller's delta.
#include <map>
#include <string>

#include "framework/basemanager.h"
#include "platform/services/haptics.h"

namespace Varnholt::GameUtils {

class VibrationManager : public BaseManager {
  public:
    void Selection(float delta = 0.03f, const std::string& key = "");
    void Success(float delta = 0.03f, const std::string& key = "");
    void Warning(float delta = 0.03f, const std::string& key = "");
    void Failure(float delta = 0.03f, const std::string& key = "");
    void LightImpact(float delta = 0.03f, const std::string& key = "");
    void MediumImpact(float delta = 0.03f, const std::string& key = "");
    void HeavyImpact(float delta = 0.03f, const std::string& key = "");
    void RigidImpact(float delta = 0.03f, const std::string& key = "");
    void SoftImpact(float delta = 0.03f, const std::string& key = "");
    // Heavy above 0.66, medium above 0.33, light otherwise.
    void SmartImpact(float impact, float delta = 0.03f, const std::string& key = "");

    // Game time before which each vibration key (prefix + key) may not vibrate again.
    const std::map<std::string, float>& vibrations() const { return _vibrations; }

  private:
    void Vibrate(platform::HapticPreset preset, const char* prefix, float delta, const std::string& key);
    std::map<std::string, float> _vibrations;
};

}  // namespace Varnholt::GameUtils
