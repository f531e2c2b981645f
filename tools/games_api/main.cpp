// cockpit-games-api: the games API's session receiver, for development and for real players.
//   cockpit-games-api --db FILE|postgresql://... [--port N] [--listen ADDR] [--dashboard-token T]
//                     [--threads N] [--max-connections N] [--max-connections-per-address N]
//                     [--idle-timeout S] [--header-timeout S] [--request-timeout S]
//                     [--delay-ms MS] [--status CODE]
//   cockpit-games-api --report --db FILE|postgresql://...
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <iostream>

#include <CLI/CLI.hpp>

#include "receiver.h"

namespace {
// A signal handler may portably write only an object like this one; volatile makes the wait loop
// in main read it afresh after each wake-up.
volatile std::sig_atomic_t g_stop = 0;

bool IsLoopback(const std::string& addr) {
    return addr == "localhost" || addr == "::1" || addr.rfind("127.", 0) == 0;
}
}  // namespace

// Exits with 0 after a clean stop or a good report, 1 when the report fails, and 2 for a bad token
// or a failed start; CLI11_PARSE returns by itself on --help or bad options.
int main(int argc, char** argv) {
    CLI::App app{"The games API's session receiver"};
    int port = 8086, delayMs = 0, status = 0;
    std::string listen = "127.0.0.1", db, token;
    bool report = false;
    cockpit::ReceiverLimits limits;
    app.add_option("--port", port, "port to listen on (0: any free port, printed at start)");
    app.add_option("--listen,--host", listen, "address to listen on (default 127.0.0.1: this machine only)");
    app.add_option("--db", db, "SQLite file, or a postgresql:// address that several receivers share")
        ->required();
    app.add_option("--dashboard-token", token,
                   "GET /stats and /dashboard need this token (also from $COCKPIT_DASHBOARD_TOKEN)");
    app.add_option("--threads", limits.threads,
                   "serving threads, each with a database connection (0: by cores)");
    app.add_option("--max-connections", limits.maxConnections, "open connections in all");
    app.add_option("--max-connections-per-address", limits.maxConnectionsPerAddress,
                   "open connections from one client address");
    app.add_option("--idle-timeout", limits.idleTimeoutS, "seconds a connection may send nothing");
    app.add_option("--header-timeout", limits.headerTimeoutS,
                   "seconds a request's headers may take to arrive");
    app.add_option("--request-timeout", limits.requestTimeoutS,
                   "seconds a request's body may take to arrive");
    app.add_option("--delay-ms", delayMs, "wait this long before every answer (a slow server)");
    app.add_option("--status", status, "answer every post with this status and store nothing");
    app.add_flag("--report", report, "print a JSON summary of the stored sessions and exit");
    CLI11_PARSE(app, argc, argv);

    // The report only opens the database: it returns before the token is looked at or a port is
    // bound.
    if (report) {
        nlohmann::json r = cockpit::GamesApiReceiver::Report(db);
        std::cout << r.dump(2) << "\n";
        return r.contains("error") ? 1 : 0;
    }
    // The environment keeps the token out of the process list other users can read.
    if (const char* env = std::getenv("COCKPIT_DASHBOARD_TOKEN"); token.empty() && env) token = env;
    // The token is written unescaped into the Set-Cookie header, where a semicolon, for one, would
    // end the value early.
    if (token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~") !=
        std::string::npos) {
        std::cerr << "cockpit-games-api: the dashboard token may hold only letters, digits and - . _ ~\n";
        return 2;
    }
    // Everything is set before Start, because the serving threads read the limits and the token
    // without a lock.
    cockpit::GamesApiReceiver rx;
    rx.SetLimits(limits);
    rx.SetDashboardToken(token);
    rx.SetDelayMs(delayMs);
    rx.SetForcedStatus(status);
    if (rx.Start(listen, port, db) < 0) {
        std::cerr << "cockpit-games-api: " << rx.error() << "\n";
        return 2;
    }
    if (token.empty() && !IsLoopback(listen))
        std::cerr << "cockpit-games-api: the dashboard is open to anyone who reaches " << listen
                  << " (no --dashboard-token)\n";
    // An IPv6 address needs brackets in a URL, or its colons would run into the port's: "::1" is
    // shown as "[::1]".
    std::string shown = listen.find(':') != std::string::npos ? "[" + listen + "]" : listen;
    std::printf("cockpit-games-api: listening on http://%s:%d%s\n", shown.c_str(), rx.port(),
                cockpit::GamesApiReceiver::kSessionPath);
    // Stdout is buffered in full when it goes to a pipe, and main now blocks, so without the flush
    // a script waiting for the port would see nothing.
    std::fflush(stdout);
    // The handlers only set the flag. Stop joins threads and takes a mutex, which a signal handler
    // may not do, so it runs on the main thread below.
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    while (!g_stop) pause();
    rx.Stop();
    return 0;
}
