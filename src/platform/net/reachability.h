#pragma once
// Reachability: whether the device has a network, as a phone's system reports it; never whether one of our
// own servers answers (an unreachable games API is the outbox's business, not the player's).
//
// With a probe address set (a host whose only job is to answer), a small request goes there now and then:
// any answer from the host, an error status, a refused or reset connection included, means the network is
// up; only no answer at all (no route, no name, a connection that never completes) means it is down. With
// none set, the system's own view answers: an interface other than loopback with a route (see
// UseSystemView). Probes never block a frame; between them the last answer stands.
#include <string>

namespace platform {

class Reachability {
  public:
    // Where probes go; empty: the system's routes answer instead.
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
    // Whether, with no probe address, the system's view answers (a windowed desktop game); otherwise the
    // connection counts as reachable: a headless run (tests, CI, the bot) plays the same on any machine.
    static void UseSystemView(bool use);
    // The route tables the system's view reads (Linux's /proc/net/route and /proc/net/ipv6_route), and the
    // view switched on; tests point them at files of their own. Empty: those of the system.
    static void SetRouteTables(std::string ipv4, std::string ipv6);
    // Whether the route tables name a route through an interface other than loopback (for IPv6, other than
    // link-local and multicast ones).
    static bool SystemHasRoute();
    static void Reset();  // tests: forget the last answer, the probe in flight and the route tables set
};

}  // namespace platform
