#pragma once
// Time of the current engine: game time (scaled), unscaled time, the global time scale, the fixed step.
#include <cstdint>

namespace platform {

class Time {
  public:
    static float deltaTime();  // fixedDeltaTime inside a fixed step
    static float time();
    static float unscaledDeltaTime();
    static float unscaledTime();
    static float realtimeSinceStartup();
    static float timeScale();
    static void SetTimeScale(float scale);
    static float fixedDeltaTime();
    static float fixedTime();
    static bool inFixedTimeStep();
    static uint64_t frameCount();
};

}  // namespace platform
