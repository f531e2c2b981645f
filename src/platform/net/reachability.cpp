/*
 * Keeps one cached answer to whether the network is up, in a single static state. Repeated calls
 * to Poll drive a cycle: with no probe in flight it sends a HEAD request once the wait is over,
 * and with one in flight it collects the answer and sets the next wait. IsReachable just reads the
 * cached result, which is true until a probe fails.
 */
#include "platform/net/reachability.h"

#include <chrono>

#include "platform/net/http.h"

namespace platform {
namespace {

struct State {
    std::string url;
    bool forced = false;
    bool reachable = true;
    Http::Id probe = 0;
    std::chrono::steady_clock::time_point next{};
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void Reachability::SetProbeUrl(std::string url) {
    State& s = state();
    if (s.url == url) return;
    s.url = std::move(url);
    // The clock's epoch is already past, so Poll sees a probe as due at once.
    s.next = {};
}

void Reachability::SetForcedOffline(bool offline) {
    state().forced = offline;
}

bool Reachability::forcedOffline() {
    return state().forced;
}

void Reachability::Poll() {
    State& s = state();
    if (s.forced || s.url.empty()) return;
    auto now = std::chrono::steady_clock::now();
    if (s.probe) {
        Http::PollFrame();
        if (auto r = Http::Take(s.probe)) {
            // Any answer at all, even an error status, came over the network.
            s.reachable = r->status != 0;
            s.probe = 0;
            auto wait = s.reachable ? kIntervalOnline : kIntervalOffline;
            s.next = now + std::chrono::milliseconds(long(wait * 1000));
        }
        return;
    }
    if (now < s.next) return;
    HttpRequest req;
    req.method = "HEAD";
    req.url = s.url;
    req.connectTimeoutMs = kTimeoutMs;
    req.timeoutMs = kTimeoutMs;
    s.probe = Http::Send(req);
}

bool Reachability::IsReachable() {
    const State& s = state();
    if (s.forced) return false;
    return s.url.empty() || s.reachable;
}

void Reachability::Reset() {
    State& s = state();
    // Cancel comes before the state is overwritten, since the id is lost after that.
    if (s.probe) Http::Cancel(s.probe);
    s = State{};
}

}  // namespace platform
