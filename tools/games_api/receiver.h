#pragma once
// GamesApiReceiver: the games API's session endpoint for development and tests. It accepts the analytics
// session POST, checks the record's members and their types, stores each session once (a repeated post of
// the same session key is acknowledged and not stored again) in SQLite, and summarises what it holds.
//
//   GamesApiReceiver rx;
//   int port = rx.Start("127.0.0.1", 0, "api.db");   // 0: any free port; -1 on failure
//   ... the game posts to http://127.0.0.1:<port>/v6/analytics/session ...
//   nlohmann::json summary = GamesApiReceiver::Report("api.db");
//
// For tests and QA the receiver can also behave like a failing server: answer slowly, or answer a fixed
// status without storing anything.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace httplib {
class Server;
}

namespace cockpit {

class GamesApiReceiver {
  public:
    static constexpr int kVersion = 6;
    static constexpr const char* kSessionPath = "/v6/analytics/session";

    GamesApiReceiver();
    ~GamesApiReceiver();

    // Binds and serves on a thread of its own; the bound port, or -1 (with `error` set).
    int Start(const std::string& host, int port, const std::string& dbPath);
    void Stop();
    int port() const { return _port; }
    const std::string& error() const { return _error; }

    // Every answer waits this long first (0: none).
    void SetDelayMs(int ms) { _delayMs = ms; }
    // Every session post is answered with this status and not stored (0: normal service).
    void SetForcedStatus(int status) { _forcedStatus = status; }
    // Session posts that reached the handler, stored or not.
    int postsSeen() const { return _posts; }

    // The empty text when `record` is a valid session record, else the reason it is not.
    static std::string Validate(const nlohmann::json& record);
    // {"sessions", "wins", "losses", "games": [{"level", "result"}], "ad_shows"} over the stored records.
    static nlohmann::json Report(const std::string& dbPath);

  private:
    struct Db;
    std::unique_ptr<httplib::Server> _server;
    std::unique_ptr<Db> _db;
    std::thread _thread;
    int _port = -1;
    std::string _error;
    std::atomic<int> _delayMs{0}, _forcedStatus{0}, _posts{0};
};

}  // namespace cockpit
