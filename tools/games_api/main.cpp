// cockpit-games-api: the games API's session receiver for development and tests.
//   cockpit-games-api --port N --db FILE [--host ADDR] [--delay-ms MS] [--status CODE]
//   cockpit-games-api --report --db FILE
#include <unistd.h>
#include <csignal>
#include <cstdio>

#include <iostream>

#include <CLI/CLI.hpp>

#include "receiver.h"

namespace {
// Runs the session receiver from the command line, either printing a report of a stored database
// and exiting, or listening until SIGINT or SIGTERM. The signal handlers do nothing but set this
// flag; main sleeps in pause, sees the flag when a signal wakes it, and stops the receiver itself.
volatile std::sig_atomic_t g_stop = 0;
}

int main(int argc, char** argv) {
    CLI::App app{"The games API's session receiver (development and tests)"};
    int port = 8086, delayMs = 0, status = 0;
    std::string host = "127.0.0.1", db;
    bool report = false;
    app.add_option("--port", port, "port to listen on (0: any free port, printed at start)");
    app.add_option("--host", host, "address to listen on (default 127.0.0.1: this machine only)");
    app.add_option("--db", db, "SQLite file the sessions are stored in")->required();
    app.add_option("--delay-ms", delayMs, "wait this long before every answer (a slow server)");
    app.add_option("--status", status, "answer every post with this status and store nothing");
    app.add_flag("--report", report, "print a JSON summary of the stored sessions and exit");
    // This macro returns from main on a bad command line and also after --help.
    CLI11_PARSE(app, argc, argv);

    if (report) {
        nlohmann::json r = cockpit::GamesApiReceiver::Report(db);
        std::cout << r.dump(2) << "\n";
        // A report that holds an "error" key is still printed, but the exit code tells scripts it
        // failed.
        return r.contains("error") ? 1 : 0;
    }
    cockpit::GamesApiReceiver rx;
    rx.SetDelayMs(delayMs);
    rx.SetForcedStatus(status);
    if (rx.Start(host, port, db) < 0) {
        std::cerr << "cockpit-games-api: " << rx.error() << "\n";
        return 1;
    }
    // Prints the port the receiver reports, since --port 0 lets the system choose one.
    std::printf("cockpit-games-api: listening on http://%s:%d%s\n", host.c_str(), rx.port(),
                cockpit::GamesApiReceiver::kSessionPath);
    // Output to a pipe is buffered, so without the flush a waiting script would not see the
    // address.
    std::fflush(stdout);
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    while (!g_stop) pause();
    rx.Stop();
    return 0;
}
