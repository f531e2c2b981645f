/*
 * Forwards to the current engine's TimeState, so an engine must be current before any call. During
 * a fixed step deltaTime and time answer from the fixed clock, which lets the same game code run
 * in either kind of update.
 */
#include "platform/core/time.h"

#include "platform/core/engine.h"

namespace platform {
namespace {
TimeState& T() {
    return Engine::current().time();
}
}  // namespace
float Time::deltaTime() {
    return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime;
}
float Time::time() {
    return float(T().inFixedStep ? T().fixedTime : T().time);
}
float Time::unscaledDeltaTime() {
    return T().unscaledDeltaTime;
}
float Time::unscaledTime() {
    return float(T().unscaledTime);
}
float Time::realtimeSinceStartup() {
    return float(T().realtime);
}
float Time::timeScale() {
    return T().timeScale;
}
void Time::SetTimeScale(float s) {
    // Negative scales are stored as 0: -0.5 pauses game time, it does not reverse it.
    T().timeScale = s < 0 ? 0 : s;
}
float Time::fixedDeltaTime() {
    return T().fixedDeltaTime;
}
float Time::fixedTime() {
    return float(T().fixedTime);
}
bool Time::inFixedTimeStep() {
    return T().inFixedStep;
}
uint64_t Time::frameCount() {
    return T().frameCount;
}
}  // namespace platform
