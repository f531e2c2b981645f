#pragma once
// The receiver's session store: a SQLite file (the embedded default) or a PostgreSQL database that several
// receivers share. Each session key is stored once whichever receiver gets it (a unique key, inserts that
// ignore a repeat); the schema is created or migrated at open, recorded in a version table.
//
//   std::string error;
//   auto store = AStore::Open("postgresql://127.0.0.1:5432/api", 4, error);   // or "api.db"
//   store->Insert(key, deviceKey, unixSeconds, recordText);                   // Stored / Duplicate / Failed
//   store->Scan([](const StoredSession& s) { ... }, error);                    // oldest first
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace cockpit {

struct StoredSession {
    std::string key;
    int64_t received = 0;  // Unix seconds when a receiver stored it
    std::string record;    // the app record's JSON text
};

class AStore {
  public:
    static constexpr int kSchemaVersion = 2;
    enum class Put { Stored, Duplicate, Failed };

    virtual ~AStore() = default;
    // A "postgresql://" or "postgres://" address opens PostgreSQL with up to `connections` connections
    // (one per serving thread); anything else is a SQLite file. None (with `error` set) on failure.
    static std::unique_ptr<AStore> Open(const std::string& where, int connections, std::string& error);
    static bool IsPostgres(const std::string& where);

    // Safe to call from several threads at once.
    virtual Put Insert(const std::string& key, const std::string* deviceKey, int64_t received,
                       const std::string& record) = 0;
    // Every stored session, oldest first; false (with `error`) when the store cannot be read.
    virtual bool Scan(const std::function<void(const StoredSession&)>& each, std::string& error) = 0;
    // The same text for every receiver on the same database (so counts from two of them are not summed).
    virtual std::string Identity() const = 0;
};

}  // namespace cockpit
