/*
 * Runs a small HTTP server that checks posted session records and keeps them in SQLite, then
 * totals them up from the database file. Start opens the database, registers the POST handler and
 * binds the port before a background thread begins to serve. A post passes the delay and
 * forced-status switches, then the content type, the JSON parse and Validate, and only then
 * reaches the insert. Handlers on several threads share one connection, so its mutex guards the
 * write. Stop undoes Start in reverse, while Report needs no running server because it opens its
 * own read-only connection.
 */
#include "receiver.h"

#include <httplib.h>
#include <sqlite3.h>

#include <chrono>
#include <mutex>

namespace cockpit {

using nlohmann::json;

// Holds the single connection used by the handlers. Its destructor closes the connection, so
// resetting `_db` is enough on both the failure paths and in Stop.
struct GamesApiReceiver::Db {
    sqlite3* db = nullptr;
    std::mutex mutex;  // the server answers on a pool of threads
    ~Db() {
        if (db) sqlite3_close_v2(db);
    }
};

namespace {

// WAL lets Report read while a post is being written. The primary key on `key` is what turns a
// repeated session into an ignored insert.
const char* kSchema =
    "PRAGMA journal_mode=WAL;"
    "CREATE TABLE IF NOT EXISTS sessions(key TEXT PRIMARY KEY NOT NULL, record TEXT NOT NULL,"
    " received INTEGER NOT NULL)";

// Int accepts only JSON integers, so 3.0 fails it; Number accepts both 3 and 3.5.
enum class Kind { String, Int, Number, Bool, Object, Array };

bool Is(const json& v, Kind k, bool nullable) {
    // Null is settled before the kind is looked at, so a nullable String passes as null but not as
    // 5.
    if (v.is_null()) return nullable;
    switch (k) {
        case Kind::String:
            return v.is_string();
        case Kind::Int:
            return v.is_number_integer();
        case Kind::Number:
            return v.is_number();
        case Kind::Bool:
            return v.is_boolean();
        case Kind::Object:
            return v.is_object();
        case Kind::Array:
            return v.is_array();
    }
    return false;
}

struct Member {
    const char* name;
    Kind kind;
    bool nullable;
};

// Strings the game has not set are written as null; numbers, flags and nested records never are.
const Member kApp[] = {
    {"device_key", Kind::String, true},
    {"device_platform", Kind::Int, false},
    {"device_advertising_id", Kind::String, true},
    {"device_model", Kind::String, true},
    {"device_os_version", Kind::String, true},
    {"device_memory_size", Kind::Int, false},
    {"device_processor_count", Kind::Int, false},
    {"device_processor_frequency", Kind::Int, false},
    {"device_processor_type", Kind::String, true},
    {"game_key", Kind::String, true},
    {"game_version", Kind::String, true},
    {"game_ab_testing", Kind::String, true},
    {"sdk_version", Kind::String, true},
    {"session", Kind::Object, false},
};
// Only the outer shape of `events` and the lists is described here; Validate checks what they
// contain.
const Member kSession[] = {
    {"key", Kind::String, false},
    {"is_first", Kind::Bool, false},
    {"is_consent_flow_shown", Kind::Bool, false},
    {"consent_flow_status", Kind::Int, false},
    {"nb_start", Kind::Int, false},
    {"nb_win", Kind::Int, false},
    {"nb_lose", Kind::Int, false},
    {"playtime", Kind::Int, false},
    {"time_load", Kind::Int, false},
    {"time_no_ads", Kind::Int, false},
    {"time_ads", Kind::Int, false},
    {"fps", Kind::Int, false},
    {"fps_no_ads", Kind::Int, false},
    {"fps_ads", Kind::Int, false},
    {"app_tracking_status", Kind::String, true},
    {"push_notif_status", Kind::String, true},
    {"tenjin", Kind::Object, false},
    {"bundleID", Kind::String, true},
    {"mmp", Kind::String, true},
    {"mediation", Kind::String, true},
    {"installerName", Kind::String, true},
    {"events", Kind::Object, false},
    {"games", Kind::Array, false},
    {"ads_interstitial", Kind::Array, false},
    {"ads_rewarded", Kind::Array, false},
    {"ads_banner", Kind::Array, false},
};
const Member kGame[] = {
    {"level", Kind::Int, false},
    {"score", Kind::Number, false},
    {"status", Kind::String, false},
    {"playtime", Kind::Int, false},
};
const Member kAd[] = {
    {"revenue", Kind::Number, false},          {"country_code", Kind::String, true},
    {"network_name", Kind::String, true},      {"ad_unit_id", Kind::String, true},
    {"network_placement", Kind::String, true}, {"placement", Kind::String, true},
    {"creative_id", Kind::String, true},
};

// Returns the first problem found, or empty text when there is none. A nullable member must still
// be present, and members absent from the table are accepted. N is deduced from the array, so a
// new table row needs no count changed.
template <size_t N>
std::string Check(const json& obj, const Member (&members)[N], const std::string& where) {
    if (!obj.is_object()) return where + " is not an object";
    for (const Member& m : members) {
        auto it = obj.find(m.name);
        if (it == obj.end()) return where + "." + m.name + " is missing";
        if (!Is(*it, m.kind, m.nullable)) return where + "." + m.name + " has the wrong type";
    }
    return {};
}

}  // namespace

// Constructor and destructor are defined here because the unique_ptr members need the complete Db
// and Server types, which the header only declares.
GamesApiReceiver::GamesApiReceiver() = default;

GamesApiReceiver::~GamesApiReceiver() {
    Stop();
}

std::string GamesApiReceiver::Validate(const json& record) {
    // This must come first: it proves that `session` exists and is an object. Indexing a const
    // json with a missing key is undefined, so the lookups below rely on the checks before them.
    if (auto why = Check(record, kApp, "record"); !why.empty()) return why;
    const json& s = record["session"];
    if (auto why = Check(s, kSession, "session"); !why.empty()) return why;
    // Only the length in bytes is tested, not the placing of hyphens or hex digits.
    if (s["key"].get<std::string>().size() != 36) return "session.key is not a 36-character GUID";
    for (auto& [name, count] : s["events"].items())
        if (!count.is_number_integer()) return "session.events." + name + " is not an integer";
    int i = 0;
    for (const json& g : s["games"]) {
        // Indexes in messages count from zero, so a bad second game is reported as
        // session.games[1]. An empty list passes.
        std::string where = "session.games[" + std::to_string(i++) + "]";
        if (auto why = Check(g, kGame, where); !why.empty()) return why;
        std::string status = g["status"];
        if (status != "START" && status != "WIN" && status != "LOSE") return where + ".status is unknown";
    }
    for (const char* list : {"ads_interstitial", "ads_rewarded", "ads_banner"}) {
        int j = 0;
        for (const json& a : s[list])
            if (auto why = Check(a, kAd, std::string("session.") + list + "[" + std::to_string(j++) + "]");
                !why.empty())
                return why;
    }
    return {};
}

int GamesApiReceiver::Start(const std::string& host, int port, const std::string& dbPath) {
    // Lets Start be called again on a running receiver: the old thread and database are gone
    // before new ones are made.
    Stop();
    _db = std::make_unique<Db>();
    if (sqlite3_open(dbPath.c_str(), &_db->db) != SQLITE_OK ||
        sqlite3_exec(_db->db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        // SQLite normally supplies a handle even when opening fails, so the message is read from
        // it before the reset closes it.
        _error = "cannot use the database " + dbPath + ": " + sqlite3_errmsg(_db->db);
        _db.reset();
        return -1;
    }
    // An insert that meets another connection's lock retries for up to 2 seconds before it fails
    // and the post gets 503.
    sqlite3_busy_timeout(_db->db, 2000);
    _server = std::make_unique<httplib::Server>();
    // One request a connection: a stop never waits for an idle client's keep-alive to run out.
    _server->set_keep_alive_max_count(1);
    _server->Post(kSessionPath, [this](const httplib::Request& req, httplib::Response& res) {
        ++_posts;
        if (int ms = _delayMs.load(); ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        // Comes after the delay and before any look at the body, so both switches can act together
        // and even a malformed post gets the forced status.
        if (int forced = _forcedStatus.load(); forced != 0) {
            res.status = forced;
            res.set_content(R"({"error":"the service is unavailable"})", "application/json");
            return;
        }
        auto reply = [&](int status, json body) {
            res.status = status;
            res.set_content(body.dump(), "application/json");
        };
        // A prefix test, so "application/json; charset=utf-8" is accepted too.
        if (req.get_header_value("Content-Type").rfind("application/json", 0) != 0)
            return reply(415, {{"error", "the body must be application/json"}});
        // With exceptions turned off, bad JSON yields a discarded value instead of a throw.
        json record = json::parse(req.body, nullptr, false);
        if (record.is_discarded()) return reply(400, {{"error", "the body is not JSON"}});
        if (std::string why = Validate(record); !why.empty()) return reply(400, {{"error", why}});
        std::string key = record["session"]["key"];
        std::string text = record.dump();
        // Held until the handler returns, because sqlite3_changes reports on the connection's
        // latest write: another thread's insert in between would falsify `stored`.
        std::lock_guard lock(_db->mutex);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(_db->db,
                           "INSERT OR IGNORE INTO sessions(key, record, received) VALUES(?1, ?2, ?3)", -1,
                           &ins, nullptr);
        sqlite3_bind_text(ins, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(ins, 3,
                           std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count());
        int rc = sqlite3_step(ins);
        sqlite3_finalize(ins);
        if (rc != SQLITE_DONE) return reply(503, {{"error", "the session could not be stored"}});
        // An ignored duplicate also ends in SQLITE_DONE but changes no rows, so the first post of
        // a key answers true and a repeat false, both with 200.
        bool stored = sqlite3_changes(_db->db) > 0;
        reply(200, {{"stored", stored}, {"key", key}});
    });
    // Fills in a body only where there is none, so the reasons given by the handler's own 400, 415
    // and 503 replies survive.
    _server->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) res.set_content(R"({"error":"not found"})", "application/json");
    });
    // Binding happens on the caller's thread, so the real port or the failure is known before
    // Start returns.
    _port = port == 0 ? _server->bind_to_any_port(host) : (_server->bind_to_port(host, port) ? port : -1);
    if (_port < 0) {
        _error = "cannot listen on " + host + ":" + std::to_string(port);
        _server.reset();
        _db.reset();
        return -1;
    }
    _thread = std::thread([this] { _server->listen_after_bind(); });
    // The socket is bound already (connections queue); wait until they are also being served.
    for (int i = 0; i < 500 && !_server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return _port;
}

void GamesApiReceiver::Stop() {
    if (_server) _server->stop();
    // The join must precede the resets, since the thread and its handlers still use `_server` and
    // `_db`. Calling Stop twice is harmless: the pointers are then null and the thread is not
    // joinable.
    if (_thread.joinable()) _thread.join();
    _server.reset();
    _db.reset();
    _port = -1;
}

json GamesApiReceiver::Report(const std::string& dbPath) {
    json out = {{"sessions", 0}, {"wins", 0}, {"losses", 0}, {"games", json::array()}, {"ad_shows", 0}};
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // A failed open can still hand back a handle, which has to be closed; closing null does
        // nothing.
        sqlite3_close_v2(db);
        out["error"] = "cannot read " + dbPath;
        return out;
    }
    sqlite3_stmt* sel = nullptr;
    // If the table does not exist, `sel` stays null, the loop is skipped and the totals remain
    // zero.
    sqlite3_prepare_v2(db, "SELECT record FROM sessions ORDER BY rowid", -1, &sel, nullptr);
    int sessions = 0, wins = 0, losses = 0, adShows = 0;
    while (sel && sqlite3_step(sel) == SQLITE_ROW) {
        json r = json::parse(reinterpret_cast<const char*>(sqlite3_column_text(sel, 0)), nullptr, false);
        if (r.is_discarded()) continue;
        const json& s = r["session"];
        ++sessions;
        // Wins and losses come from the session's counters, not from its games: nb_win 2 with
        // games START and WIN adds 2 wins and two entries to `games`.
        wins += s.value("nb_win", 0);
        losses += s.value("nb_lose", 0);
        for (const json& g : s["games"])
            out["games"].push_back({{"level", g.value("level", 0)}, {"result", g.value("status", "")}});
        // Counts shows from the event counters, with 0 for an absent one; the ads lists and
        // banners play no part.
        for (const char* e : {"interstitial_show", "rewarded_show"}) adShows += s["events"].value(e, 0);
    }
    sqlite3_finalize(sel);
    sqlite3_close_v2(db);
    out["sessions"] = sessions;
    out["wins"] = wins;
    out["losses"] = losses;
    out["ad_shows"] = adShows;
    return out;
}

}  // namespace cockpit
