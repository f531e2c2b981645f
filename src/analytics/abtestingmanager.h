#pragma once
// ABTestingManager: the install's A/B sample, drawn once among the configured samples and the control
// group with equal chances, stored for good, and named with the configuration's A/B generation.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/basemanager.h"

namespace Varnholt::GameUtils {

class ABTestingManager : public BaseManager {
  public:
    static inline const std::string PLAYER_SAMPLE = "VH_PLAYER_SAMPLE";

    void Start() override;

    // The player's sample, drawn on first use; empty when no test runs.
    std::string GetPlayerSample();
    std::vector<std::string> GetABSamples() const;
    float GetABPercent() const;
    std::string ConvertSample(const std::string& sample, bool allVersion = false) const;
    bool IsPlayerSample(const std::string& a);
    bool IsPlayerSampleContains(const std::string& a);

    std::string GetSample() const;
    void SetSample(const std::optional<std::string>& sample);
    bool IsSample() const;

  private:
    void Draw();
    int Version() const;
    std::map<std::string, bool> _results;
    std::optional<std::string> _sample;
};

}  // namespace Varnholt::GameUtils
