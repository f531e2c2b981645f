#pragma once
// Reachability: whether the internet can be reached, as a phone's system reports it. On desktop a small
// request to a probe address (the games API's host) answers it: any HTTP answer means reachable; no answer
// within the timeout means not. Probes never block a frame; between them the last answer stands.
#include <string>

namespace platform {

class Reachability {
  public:
    // Where probes go; empty: nothing to probe, the connection counts as reachable.
    static void SetProbeUrl(std::string url);
    // QA and tests: always answer "not reachable" (--offline).
    static void SetForcedOffline(bool offline);
    static bool forcedOffline();
    // One frame's turn: starts a probe when one is due, takes a finished one's answer.
    static void Poll();
    static bool IsReachable();
    // Seconds of real time between probes (reachable, and while offline), and a probe's timeout.
    static constexpr float kIntervalOnline = 5.f, kIntervalOffline = 2.f;
    static constexpr long kTimeoutMs = 3000;
    static void Reset();  // tests: forget the last answer and the probe in flight
};

}  // namespace platform
