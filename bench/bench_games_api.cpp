// The receivers under load, as whole processes: cockpit-games-api-load posting 10 000 distinct sessions from
// 100 clients to two receivers sharing one PostgreSQL database (a throwaway server from
// scripts/dev-postgres), against the same load on one receiver with its SQLite file. The two sides take turns
// (ABBA) so a change in the machine's load falls on both; sessions a second are wall-clock figures, both
// stores sync every commit.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "figures.h"

namespace {

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string, so Serve can poll an output file before
// anything is in it.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A child whose output goes to a file.
struct Child {
    // Above zero only while there is a process to reap; Wait and the destructor both go by it.
    pid_t pid = -1;
    fs::path out;
    Child(const std::vector<std::string>& args, const fs::path& outFile) : out(outFile) {
        // The pointers borrow the strings in args, which outlive the spawn call. posix_spawn does
        // no PATH search, so args[0] has to be a path to the binary.
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        // posix_spawn returns an error number and may leave pid unspecified, hence the explicit
        // reset.
        if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&files);
    }
    // Returns the exit code, or -1 if the child never started, was already waited for or was ended
    // by a signal.
    int Wait() {
        int st = 0;
        if (pid <= 0 || waitpid(pid, &st, 0) != pid) return -1;
        // Once reaped, the number may go to another process, so the destructor must not signal it.
        pid = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    // Stops a child that is still running and blocks until it has gone.
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            Wait();
        }
    }
};

// A receiver's binary on a free port; its address, or empty.
std::string Serve(std::vector<std::unique_ptr<Child>>& children, const fs::path& dir, const std::string& db) {
    fs::path out = dir / ("receiver-" + std::to_string(children.size()) + ".out");
    // Held by pointer: Child's destructor rules out an implicit move, so a growing vector of plain
    // Childs would copy them and kill the running processes with the old elements.
    children.push_back(
        std::make_unique<Child>(std::vector<std::string>{GAMES_API_BINARY, "--port", "0", "--db", db,
                                                         "--max-connections-per-address", "200"},
                                out));
    // Port 0 lets the system pick, so the real port is known only from the line the receiver
    // prints. The wait gives up after 1000 polls of 10 ms, about 10 s.
    const std::string marker = "listening on http://127.0.0.1:";
    for (int i = 0; i < 1000; ++i) {
        std::string text = ReadFile(out);
        if (auto at = text.find(marker); at != std::string::npos)
            return "http://127.0.0.1:" + std::to_string(std::stoi(text.substr(at + marker.size())));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

struct Run {
    bool ok = false;
    double lost = 0, duplicated = 0, p99 = 0, perS = 0;
};

// Runs one load to its end and parses its summary. A run that fails or prints no summary comes
// back with ok false and zeros.
Run Load(const fs::path& dir, int sessions, const std::vector<std::string>& urls) {
    std::vector<std::string> args = {GAMES_API_LOAD_BINARY, "--clients", "100", "--sessions",
                                     std::to_string(sessions)};
    args.insert(args.end(), urls.begin(), urls.end());
    Child load(args, dir / "load.out");
    Run run;
    // A non-zero exit code passes here, and the output is still read.
    if (load.Wait() < 0) return run;
    std::smatch m;
    // The matches in m point into this string, so it has to stay alive until they are converted.
    std::string line = ReadFile(dir / "load.out");
    if (!std::regex_search(
            line, m, std::regex(R"(lost (\d+) duplicated (\d+) p50_ms [\d.]+ p99_ms ([\d.]+) per_s (\d+))")))
        return run;
    // "lost 0 duplicated 1 p50_ms 3.2 p99_ms 12.5 per_s 900" gives lost 0, duplicated 1, p99 12.5
    // and perS 900; p50 is matched but not captured.
    run = {true, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
    return run;
}

struct Figures {
    bool ok = false;
    std::string why;
    double ratio = 0, postgresP99 = 0, lost = 0, duplicated = 0;
};

Figures Measure() {
    Figures f;
    fs::path dir = fs::temp_directory_path() / ("bench-games-api-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string script = std::string(COCKPIT_SOURCE_DIR) + "/scripts/dev-postgres";
    fs::path pgDir = dir / "pg";
    {
        Child start({"/bin/bash", script, "start", pgDir.string()}, dir / "pg.out");
        if (start.Wait() != 0) {
            f.why = "dev-postgres did not start";
            fs::remove_all(dir);
            return f;
        }
    }
    // The start script's output is the database argument for both shared receivers, so its
    // trailing newlines must go.
    std::string pg = ReadFile(dir / "pg.out");
    while (!pg.empty() && pg.back() == '\n') pg.pop_back();
    {
        // This scope ends the receivers before the database is stopped and the directory removed.
        std::vector<std::unique_ptr<Child>> receivers;
        std::vector<std::string> shared = {Serve(receivers, dir, pg), Serve(receivers, dir, pg)};
        std::vector<std::string> single = {Serve(receivers, dir, (dir / "api.db").string())};
        if (shared[0].empty() || shared[1].empty() || single[0].empty()) {
            f.why = "a receiver did not start";
        } else {
            Load(dir, 2000, shared);  // warm both stores up: tables, caches, connections
            Load(dir, 500, single);
            double pgPerS = 0, litePerS = 0;
            bool ok = true;
            // With a steady drift costing 0, 1, 2 and 3 in turn, each side bears 3.
            for (bool postgres : {false, true, true, false}) {
                Run r = Load(dir, 10000, postgres ? shared : single);
                ok = ok && r.ok;
                // Losses and duplicates add up over all four runs, on both stores; the p99 below
                // is the worse of the two PostgreSQL runs.
                f.lost += r.lost;
                f.duplicated += r.duplicated;
                if (postgres) {
                    pgPerS += r.perS;
                    f.postgresP99 = std::max(f.postgresP99, r.p99);
                } else {
                    litePerS += r.perS;
                }
            }
            f.ok = ok && litePerS > 0;
            f.why = ok ? "" : "a load run failed";
            // Each side has two runs, so the ratio of sums equals that of the means: (1800 + 2200)
            // / (1000 + 1000) = 2.
            if (f.ok) f.ratio = pgPerS / litePerS;
        }
    }
    Child stop({"/bin/bash", script, "stop", pgDir.string()}, dir / "stop.out");
    // Without this wait the destructor would send SIGTERM to the stop script, perhaps before it
    // had finished.
    stop.Wait();
    fs::remove_all(dir);
    return f;
}

// The static runs Measure once, on the first call, and the four benchmarks share its result,
// failure included.
const Figures& Measured() {
    static Figures f = Measure();
    return f;
}

// Publishes one field of the shared figures. The benchmark's own time means little: whichever runs
// first pays for the whole measurement.
template <double Figures::*field>
void Report(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Measured());
    if (!Measured().ok) return state.SkipWithError(Measured().why.c_str());
    state.counters["value"] = Measured().*field;
}

BENCHMARK(Report<&Figures::ratio>)
    ->Name("ratio/games_api_two_postgres_vs_one_sqlite_per_s")
    ->Iterations(1)
    ->Repetitions(1);
BENCHMARK(Report<&Figures::postgresP99>)
    ->Name("metric/games_api_two_postgres_p99_ms/ms")
    ->Iterations(1)
    ->Repetitions(1);
BENCHMARK(Report<&Figures::lost>)
    ->Name("metric/games_api_sessions_lost/count")
    ->Iterations(1)
    ->Repetitions(1);
BENCHMARK(Report<&Figures::duplicated>)
    ->Name("metric/games_api_sessions_duplicated/count")
    ->Iterations(1)
    ->Repetitions(1);

}  // namespace

BENCHMARK_MAIN();
