#pragma once
// GamesApiReceiver: the games API's session endpoint, made to face the internet. It accepts the analytics
// session POST, checks the record's members, their types and their counters, stores each session once (a
// repeated post of the same key is acknowledged and not stored again) in SQLite or in a PostgreSQL
// database that several receivers share, and serves the studio's numbers (GET /stats, GET /dashboard).
//
//   GamesApiReceiver rx;
//   int port = rx.Start("127.0.0.1", 0, "api.db");   // 0: any free port; -1 on failure (see error())
//   ... the game posts to http://127.0.0.1:<port>/v6/analytics/session ...
//   nlohmann::json summary = GamesApiReceiver::Report("api.db");
//
// Limits (ReceiverLimits) bound what one client can take: the body's size, the JSON's depth and width, the
// time a request's headers and body may take and a connection may idle, the connections in all and from
// one address. The server is event driven (libmicrohttpd on epoll), so a slow client holds a connection,
// never a thread, and not for long.
//
// For tests and QA the receiver can also behave like a failing server: answer slowly, or answer a fixed
// status without storing anything.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

struct MHD_Daemon;
struct MHD_Connection;

namespace cockpit {

class AStore;

struct ReceiverLimits {
    size_t maxBodyBytes = 1 << 20;  // larger: 413
    int maxDepth = 16;              // nesting of arrays and objects; deeper: 400
    size_t maxItems = 10000;        // elements of one array or members of one object; more: 400
    int headerTimeoutS = 10;        // a request's headers must have arrived by then (from the connection's
                                    // start, or from the answer before on a kept-alive one)
    int requestTimeoutS = 30;       // a request's body must have arrived by then (from its headers)
    int idleTimeoutS = 10;          // a connection that sends nothing this long is closed
    int maxConnections = 1000;
    int maxConnectionsPerAddress = 100;
    // Serving threads, each with its own database connection; 0: four a core, from 8 to 32. A thread spends
    // most of a post waiting on its database's commit; with 16, a hundred clients at once queued in the
    // receiver, and a commit held up (its sync behind other writes to the disk) held the whole queue: p99 on
    // a loaded machine 25 to 134 ms, with 32 19 to 56. Two receivers take 64 of PostgreSQL's default 100
    // connections.
    int threads = 0;
};

class GamesApiReceiver {
  public:
    static constexpr int kVersion = 6;
    static constexpr const char* kSessionPath = "/v6/analytics/session";

    GamesApiReceiver();
    ~GamesApiReceiver();

    // Binds and serves on threads of its own; the bound port, or -1 (with `error` set). `db` is a SQLite
    // file or a "postgresql://" address. A port another server holds is refused, never shared.
    int Start(const std::string& host, int port, const std::string& db);
    void Stop();
    int port() const { return _port; }
    const std::string& error() const { return _error; }

    // Set before Start.
    void SetLimits(const ReceiverLimits& limits) { _limits = limits; }
    // GET /stats and /dashboard then need it (header "Authorization: Bearer T" or cookie
    // "cockpit_dashboard=T"); empty: no login (development).
    void SetDashboardToken(std::string token) { _token = std::move(token); }
    // Unix seconds that count as "now" for stored sessions and the dashboard's days (tests set days).
    void SetClock(std::function<int64_t()> now);

    // Every answer waits this long first (0: none).
    void SetDelayMs(int ms) { _delayMs = ms; }
    // Every session post is answered with this status and not stored (0: normal service).
    void SetForcedStatus(int status) { _forcedStatus = status; }
    // Session posts that reached the handler, stored or not.
    int postsSeen() const { return _posts; }

    // The empty text when `record` is a valid session record, else the reason it is not.
    static std::string Validate(const nlohmann::json& record);
    // The empty text when `body` is JSON text within the depth and width limits, else the reason; a
    // linear scan that builds nothing, so any nesting is refused before a parser sees it.
    static std::string CheckShape(const std::string& body, int maxDepth, size_t maxItems);
    // {"sessions", "wins", "losses", "games": [{"level", "result"}], "ad_shows"} over the stored records,
    // or {"error"} when the database cannot be read.
    static nlohmann::json Report(const std::string& db);

  private:
    struct Request;
    friend struct ReceiverCallbacks;  // libmicrohttpd's C callbacks
    // MHD_YES or MHD_NO (libmicrohttpd's answer to a request's step).
    int Serve(MHD_Connection* c, const char* url, const char* method, const char* upload, size_t* uploadSize,
              void** context);
    int Post(MHD_Connection* c, Request& r);
    struct Watch;  // connections still sending their headers, cut off past the header timeout
    void Sweep();
    bool Authorised(MHD_Connection* c) const;
    int64_t Now() const;

    ReceiverLimits _limits;
    std::string _token;
    std::function<int64_t()> _clock;
    std::unique_ptr<AStore> _store;
    MHD_Daemon* _daemon = nullptr;
    std::unique_ptr<Watch> _watch;
    int _port = -1;
    std::string _error;
    std::atomic<int> _delayMs{0}, _forcedStatus{0}, _posts{0};
};

}  // namespace cockpit
