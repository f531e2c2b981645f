#include "platform/net/reachability.h"

#include <chrono>
#include <fstream>
#include <sstream>

#include "platform/net/http.h"

namespace platform {
namespace {

struct State {
    std::string url;
    bool forced = false;
    bool reachable = true;
    Http::Id probe = 0;
    std::chrono::steady_clock::time_point next{};
    bool systemView = false;
    std::string ipv4Routes = "/proc/net/route", ipv6Routes = "/proc/net/ipv6_route";
};

State& state() {
    static State s;
    return s;
}

// /proc/net/route: "Iface Destination Gateway Flags ...", one route a line after a header; flag 1 is up.
bool Ipv4Route(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string iface, dest, gateway;
        unsigned flags = 0;
        if (!(f >> iface >> dest >> gateway >> std::hex >> flags)) continue;
        if (iface != "lo" && (flags & 1u)) return true;
    }
    return false;
}

// /proc/net/ipv6_route: "dest plen src plen nexthop metric refcnt use flags iface", no header. Link-local
// (fe80::/10) and multicast (ff00::/8) routes exist on any interface that is merely up.
bool Ipv6Route(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string dest, plen, src, splen, hop, metric, refcnt, use, flags, iface;
        if (!(f >> dest >> plen >> src >> splen >> hop >> metric >> refcnt >> use >> flags >> iface))
            continue;
        if (iface == "lo" || dest.size() != 32) continue;
        unsigned top = std::stoul(dest.substr(0, 4), nullptr, 16);
        if ((top & 0xffc0u) == 0xfe80u || (top & 0xff00u) == 0xff00u) continue;
        return true;
    }
    return false;
}

}  // namespace

void Reachability::SetProbeUrl(std::string url) {
    State& s = state();
    if (s.url == url) return;
    if (s.probe) Http::Cancel(s.probe);
    s.probe = 0;
    s.url = std::move(url);
    s.next = {};
}

void Reachability::SetForcedOffline(bool offline) {
    state().forced = offline;
}

bool Reachability::forcedOffline() {
    return state().forced;
}

void Reachability::UseSystemView(bool use) {
    State& s = state();
#ifdef __EMSCRIPTEN__
    use = false;  // a page cannot read the system's routes; the browser that runs it is online
#endif
    s.systemView = use;
    s.reachable = true;
    s.next = {};
}

void Reachability::SetRouteTables(std::string ipv4, std::string ipv6) {
    State& s = state();
    s.systemView = true;
    s.ipv4Routes = ipv4.empty() ? "/proc/net/route" : std::move(ipv4);
    s.ipv6Routes = ipv6.empty() ? "/proc/net/ipv6_route" : std::move(ipv6);
    s.next = {};
}

bool Reachability::SystemHasRoute() {
    const State& s = state();
    return Ipv4Route(s.ipv4Routes) || Ipv6Route(s.ipv6Routes);
}

void Reachability::Poll() {
    State& s = state();
    if (s.forced) return;
    auto now = std::chrono::steady_clock::now();
    auto after = [&](bool reachable) {
        auto wait = reachable ? kIntervalOnline : kIntervalOffline;
        return now + std::chrono::milliseconds(long(wait * 1000));
    };
    if (s.url.empty()) {
        if (!s.systemView) return;
        // Two small files of the kernel's: cheap, and read only every few seconds.
        if (now < s.next) return;
        s.reachable = SystemHasRoute();
        s.next = after(s.reachable);
        return;
    }
    if (s.probe) {
        Http::PollFrame();
        if (auto r = Http::Take(s.probe)) {
            s.reachable = r->hostAnswered;
            s.probe = 0;
            s.next = after(s.reachable);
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
    return !s.forced && s.reachable;
}

void Reachability::Reset() {
    State& s = state();
    // Cancel comes before the state is overwritten, since the id is lost after that.
    if (s.probe) Http::Cancel(s.probe);
    s = State{};
}

}  // namespace platform
