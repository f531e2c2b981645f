// The games API from a player's frame: a level played while the API accepts connections and never answers,
// against no server at all (sessions end every block, so posts are always on their way); and the time
// from a session's end to the receiver's acknowledgement on loopback.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "analytics/analyticsmanager.h"
#include "analytics/requestmanager.h"
#include "figures.h"
#include "framework/vhmanager.h"
#include "level.h"
#include "receiver.h"

using namespace platform;
using namespace Varnholt;
using benchlevel::Level;

namespace {

// A loopback port that takes connections (the kernel completes them) and never reads or answers.
struct HungServer {
    int fd = -1;
    int port = 0;
    HungServer() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 64);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~HungServer() { ::close(fd); }
};

// A loopback port nothing listens on: connections are refused at once.
int ClosedPort() {
    HungServer s;
    return s.port;
}

std::string Base(int port) {
    return "http://127.0.0.1:" + std::to_string(port) + "/v";
}

void EndSession(Level& level) {
    level.engine->ApplicationPause(true);
    level.engine->ApplicationPause(false);
}

void FrameWithHungApi(benchmark::State& state) {
    HungServer hung;
    std::string hungUrl = Base(hung.port), noneUrl = Base(ClosedPort());
    Level level;
    // The bot's decisions and the start of a new level when one ends are not the frame's: they would
    // fall on whichever side is running at the time.
    auto frame = [&] {
        double notOwn = level.Frame();
        if (!level.playing()) {
            double t0 = figures::ThreadCpuNs();
            level.Restart();
            notOwn += figures::ThreadCpuNs() - t0;
        }
        return notOwn;
    };
    figures::Interleave(state, 120, frame, frame, [&](bool hungSide) {
        GameUtils::RequestManager::URL_PROD = hungSide ? hungUrl : noneUrl;
        EndSession(level);
    });
}

void SessionPost(benchmark::State& state) {
    std::string db =
        (std::filesystem::temp_directory_path() / ("bench-api-" + std::to_string(getpid()) + ".db")).string();
    cockpit::GamesApiReceiver rx;
    int port = rx.Start("127.0.0.1", 0, db);
    if (port < 0) return state.SkipWithError(rx.error().c_str());
    GameUtils::RequestManager::urlOverride = Base(port);
    Level level;
    GameUtils::RequestManager::URL_PROD = Base(port);
    auto* analytics = GameUtils::VHManager::instance->analyticsManager.get();
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        EndSession(level);
        for (int i = 0; i < 2000 && analytics->outboxSize() > 0; ++i) {
            level.engine->Frame(benchlevel::kDt);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (analytics->outboxSize() > 0) return state.SkipWithError("a session was not acknowledged");
    }
    state.counters["value"] = figures::Median(ms);
    GameUtils::RequestManager::urlOverride.clear();
    rx.Stop();
    std::filesystem::remove(db);
}

}  // namespace

BENCHMARK(FrameWithHungApi)->Name("ratio/frame_with_hung_api_vs_none")->Iterations(40);
// Wall time across threads and a server: the machine's load moves it, so it is for information.
BENCHMARK(SessionPost)->Name("info/session_post_ms/ms")->Iterations(20);
BENCHMARK_MAIN();
