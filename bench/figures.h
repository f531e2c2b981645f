#pragma once
// What the benchmark programs share: ratios of two sides run in alternating blocks on this thread's CPU
// clock, whole processes of the game timed and weighed, and figures reported as the counter "value".
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

extern char** environ;

namespace figures {

// CPU time of the calling thread: work done elsewhere on a loaded machine does not count.
inline double ThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

template <class F>
double Call(F& f) {
    if constexpr (std::is_same_v<decltype(f()), double>) {
        return f();
    } else {
        f();
        return 0;
    }
}

// One iteration runs `block` calls of `num` and `block` calls of `den`, each side timed on the thread's
// CPU clock, so a change in the machine's load falls on both sides alike; the sides take turns at going
// first (ABBA), so a cost that drifts as the iterations go (a level played on) falls on both alike too.
// Reports "value" (the ratio of the sides' totals) and each side's cost per call in microseconds.
// `between` runs untimed before each side's block (to switch a shared setup from one side to the
// other); it gets true before `num` runs. A side that returns a double says how many of its nanoseconds
// were not its own (a bot's decisions, a level started again).
template <class Num, class Den, class Between>
void Interleave(benchmark::State& state, int block, Num&& num, Den&& den, Between&& between) {
    double numNs = 0, denNs = 0;
    int64_t calls = 0;
    auto run = [&](auto& side) {
        double t0 = ThreadCpuNs(), skip = 0;
        for (int i = 0; i < block; ++i) skip += Call(side);
        return ThreadCpuNs() - t0 - skip;
    };
    bool numFirst = true;
    for (auto _ : state) {
        if (numFirst) {
            between(true);
            numNs += run(num);
            between(false);
            denNs += run(den);
        } else {
            between(false);
            denNs += run(den);
            between(true);
            numNs += run(num);
        }
        numFirst = !numFirst;
        calls += block;
    }
    if (denNs <= 0) return state.SkipWithError("the peer side took no time");
    state.counters["value"] = numNs / denNs;
    state.counters["num_us"] = numNs / 1e3 / double(calls);
    state.counters["den_us"] = denNs / 1e3 / double(calls);
}
template <class Num, class Den>
void Interleave(benchmark::State& state, int block, Num&& num, Den&& den) {
    Interleave(state, block, num, den, [](bool) {});
}

// The game's own program, built beside the benchmarks.
inline std::string GameBinary() {
#ifdef COCKPIT_RUSH_BINARY
    return COCKPIT_RUSH_BINARY;
#else
    return "cockpit-rush";
#endif
}

struct ProcessRun {
    bool ok = false;      // started and exited with 0
    double wallMs = 0;    // from spawn to exit
    double cpuMs = 0;     // user and system time of all its threads
    double maxRssMb = 0;  // its peak resident memory
};

// Runs the program with `args` (its output thrown away) and waits for it.
inline ProcessRun RunProcess(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    ProcessRun run;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.maxRssMb = double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) * 1e-3; };
    run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

}  // namespace figures
