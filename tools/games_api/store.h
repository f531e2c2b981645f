#pragma once
// The receiver's session store: a SQLite file (the embedded default) or a PostgreSQL database that several
// receivers share. Each session key is stored once whichever receiver gets it (a unique key, inserts that
// ignore a repeat); the schema is created or migrated at open, recorded in a version table. Beside each
// record the store keeps what the dashboard counts (its day, device, paid impressions, and a row a game),
// so the figures are SQL aggregates whatever the number of sessions.
//
//   std::string error;
//   auto store = AStore::Open("postgresql://127.0.0.1:5432/api", 4, error);   // or "api.db"
//   store->Insert(SessionSummary::Of(record, unixSeconds), recordText);        // Stored / Duplicate / Failed
//   store->Query("SELECT day, count(*) FROM sessions GROUP BY day", row, error);
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace cockpit {

constexpr int64_t kSecondsPerDay = 86400;
// The UTC day (days since 1970-01-01) of a Unix time.
int64_t DayOf(int64_t unixSeconds);

// What the dashboard counts of one session, taken from its (valid) record as it arrives.
struct SessionSummary {
    struct Game {
        int64_t level = 0;
        std::string status;  // START, WIN or LOSE
        int64_t playtime = 0;
    };
    std::string key;
    std::optional<std::string> deviceKey;
    int64_t received = 0;        // Unix seconds
    int64_t ads[3] = {0, 0, 0};  // paid impressions: interstitial, rewarded, banner
    std::vector<Game> games;

    static SessionSummary Of(const nlohmann::json& record, int64_t received);
};

struct StoredSession {
    std::string key;
    int64_t received = 0;  // Unix seconds when a receiver stored it
    std::string record;    // the app record's JSON text
};

class AStore {
  public:
    static constexpr int kSchemaVersion = 3;
    enum class Put { Stored, Duplicate, Failed };
    using Row = std::vector<std::optional<std::string>>;  // columns as text; none for SQL NULL

    virtual ~AStore() = default;
    // A "postgresql://" or "postgres://" address opens PostgreSQL with up to `connections` connections
    // (one per serving thread); anything else is a SQLite file. None (with `error` set) on failure.
    static std::unique_ptr<AStore> Open(const std::string& where, int connections, std::string& error);
    static bool IsPostgres(const std::string& where);

    // Safe to call from several threads at once. The session and its games are stored together or not at
    // all.
    virtual Put Insert(const SessionSummary& session, const std::string& record) = 0;
    // Every stored record, oldest first; false (with `error`) when the store cannot be read.
    virtual bool Scan(const std::function<void(const StoredSession&)>& each, std::string& error) = 0;
    // The rows of a read-only query over sessions(key, received, day, device_key, ads_interstitial,
    // ads_rewarded, ads_banner) and games(session_key, device_key, day, level, status, playtime), in SQL
    // that both databases read alike.
    virtual bool Query(const std::string& sql, const std::function<void(const Row&)>& each,
                       std::string& error) = 0;
    // The same text for every receiver on the same database (so counts from two of them are not summed).
    virtual std::string Identity() const = 0;
};

}  // namespace cockpit
