#include "store.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <vector>

namespace cockpit {

namespace {

// Schema history. Version 1 (the first receivers) had no version table and no device column; version 2
// adds the device (players are counted by it) and an index on the arrival time (the dashboard's days).
const char* kSqliteCreate =
    "CREATE TABLE sessions(key TEXT PRIMARY KEY NOT NULL, record TEXT NOT NULL, received INTEGER NOT NULL,"
    " device_key TEXT);"
    "CREATE INDEX sessions_received ON sessions(received);";
const char* kSqliteFrom1 =
    "ALTER TABLE sessions ADD COLUMN device_key TEXT;"
    "UPDATE sessions SET device_key = json_extract(record, '$.device_key');"
    "CREATE INDEX sessions_received ON sessions(received);";
const char* kPostgresCreate =
    "CREATE TABLE sessions(key TEXT PRIMARY KEY, record TEXT NOT NULL, received BIGINT NOT NULL,"
    " device_key TEXT);"
    "CREATE INDEX sessions_received ON sessions(received);";

std::string TooNew(int version) {
    return "the database's schema version " + std::to_string(version) + " is newer than this receiver's " +
           std::to_string(AStore::kSchemaVersion);
}

class SqliteStore final : public AStore {
  public:
    ~SqliteStore() override {
        if (_db) sqlite3_close_v2(_db);
    }

    bool Open(const std::string& path, std::string& error) {
        _path = path;
        if (sqlite3_open(path.c_str(), &_db) != SQLITE_OK) return Fail(error);
        sqlite3_busy_timeout(_db, 5000);
        // WAL with the default full sync: an acknowledged session is on disk.
        if (!Exec("PRAGMA journal_mode=WAL") || !Exec("BEGIN IMMEDIATE")) return Fail(error);
        int version = -1;
        if (!Exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)") ||
            (version = Int("SELECT version FROM schema_version")) == -2)
            return Rollback(error);
        if (version == -1)  // no row: a new file, or one from before the version table
            version =
                Int("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='sessions'") == 1 ? 1 : 0;
        if (version > kSchemaVersion) {
            Exec("ROLLBACK");
            error = TooNew(version);
            return false;
        }
        if ((version == 0 && !Exec(kSqliteCreate)) || (version == 1 && !Exec(kSqliteFrom1)) ||
            !Exec("DELETE FROM schema_version") ||
            !Exec("INSERT INTO schema_version VALUES(" + std::to_string(kSchemaVersion) + ")") ||
            !Exec("COMMIT"))
            return Rollback(error);
        sqlite3_prepare_v2(_db,
                           "INSERT OR IGNORE INTO sessions(key, record, received, device_key)"
                           " VALUES(?1, ?2, ?3, ?4)",
                           -1, &_insert, nullptr);
        return _insert != nullptr || Fail(error);
    }

    Put Insert(const std::string& key, const std::string* deviceKey, int64_t received,
               const std::string& record) override {
        std::lock_guard lock(_mutex);
        sqlite3_reset(_insert);
        sqlite3_bind_text(_insert, 1, key.data(), int(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(_insert, 2, record.data(), int(record.size()), SQLITE_STATIC);
        sqlite3_bind_int64(_insert, 3, received);
        if (deviceKey)
            sqlite3_bind_text(_insert, 4, deviceKey->data(), int(deviceKey->size()), SQLITE_STATIC);
        else
            sqlite3_bind_null(_insert, 4);
        int rc = sqlite3_step(_insert);
        sqlite3_clear_bindings(_insert);
        if (rc != SQLITE_DONE) return Put::Failed;
        return sqlite3_changes(_db) > 0 ? Put::Stored : Put::Duplicate;
    }

    bool Scan(const std::function<void(const StoredSession&)>& each, std::string& error) override {
        std::lock_guard lock(_mutex);
        sqlite3_stmt* sel = nullptr;
        if (sqlite3_prepare_v2(_db, "SELECT key, received, record FROM sessions ORDER BY received, rowid", -1,
                               &sel, nullptr) != SQLITE_OK)
            return Fail(error);
        StoredSession s;
        int rc;
        while ((rc = sqlite3_step(sel)) == SQLITE_ROW) {
            s.key = reinterpret_cast<const char*>(sqlite3_column_text(sel, 0));
            s.received = sqlite3_column_int64(sel, 1);
            s.record.assign(reinterpret_cast<const char*>(sqlite3_column_text(sel, 2)),
                            size_t(sqlite3_column_bytes(sel, 2)));
            each(s);
        }
        sqlite3_finalize(sel);
        return rc == SQLITE_DONE || Fail(error);
    }

    std::string Identity() const override {
        std::error_code ec;
        auto canonical = std::filesystem::weakly_canonical(_path, ec);
        return "sqlite:" + (ec ? _path : canonical.string());
    }

  private:
    bool Exec(const std::string& sql) {
        return sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // The first column of the first row; -1 with no row, -2 on an error.
    int Int(const char* sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(_db, sql, -1, &st, nullptr) != SQLITE_OK) return -2;
        int rc = sqlite3_step(st);
        int v = rc == SQLITE_ROW ? sqlite3_column_int(st, 0) : rc == SQLITE_DONE ? -1 : -2;
        sqlite3_finalize(st);
        return v;
    }
    bool Fail(std::string& error) {
        error = "cannot use the database " + _path + ": " + (_db ? sqlite3_errmsg(_db) : "out of memory");
        return false;
    }
    bool Rollback(std::string& error) {
        Fail(error);
        Exec("ROLLBACK");
        return false;
    }

    std::string _path;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _insert = nullptr;
    std::mutex _mutex;  // one connection, shared by the serving threads
};

class PostgresStore final : public AStore {
  public:
    ~PostgresStore() override {
        for (PGconn* c : _all) PQfinish(c);
    }

    bool Open(const std::string& uri, int connections, std::string& error) {
        for (int i = 0; i < std::max(1, connections); ++i) {
            PGconn* c = PQconnectdb(uri.c_str());
            _all.push_back(c);
            if (PQstatus(c) != CONNECTION_OK) return Fail(c, error);
            PQsetNoticeProcessor(
                c, [](void*, const char*) {}, nullptr);  // "already exists, skipping"
            if (i == 0 && !Migrate(c, error)) return false;
            if (!Prepare(c)) return Fail(c, error);
            _free.push_back(c);
        }
        _identity =
            std::string("postgresql:") + PQhost(_all[0]) + ":" + PQport(_all[0]) + "/" + PQdb(_all[0]);
        return true;
    }

    Put Insert(const std::string& key, const std::string* deviceKey, int64_t received,
               const std::string& record) override {
        Lease lease(*this);
        std::string when = std::to_string(received);
        const char* values[4] = {key.c_str(), record.c_str(), when.c_str(),
                                 deviceKey ? deviceKey->c_str() : nullptr};
        PGresult* r = PQexecPrepared(lease.conn, "insert", 4, values, nullptr, nullptr, 0);
        Put put = PQresultStatus(r) != PGRES_COMMAND_OK ? Put::Failed
                  : std::string(PQcmdTuples(r)) == "1"  ? Put::Stored
                                                        : Put::Duplicate;
        PQclear(r);
        return put;
    }

    bool Scan(const std::function<void(const StoredSession&)>& each, std::string& error) override {
        Lease lease(*this);
        PGresult* r = PQexec(lease.conn, "SELECT key, received, record FROM sessions ORDER BY received, key");
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            PQclear(r);
            return Fail(lease.conn, error);
        }
        StoredSession s;
        for (int i = 0, n = PQntuples(r); i < n; ++i) {
            s.key = PQgetvalue(r, i, 0);
            s.received = std::stoll(PQgetvalue(r, i, 1));
            s.record.assign(PQgetvalue(r, i, 2), size_t(PQgetlength(r, i, 2)));
            each(s);
        }
        PQclear(r);
        return true;
    }

    std::string Identity() const override { return _identity; }

  private:
    // A connection for one call; a broken one is reconnected before use.
    struct Lease {
        PostgresStore& store;
        PGconn* conn;
        explicit Lease(PostgresStore& s) : store(s) {
            std::unique_lock lock(s._mutex);
            s._available.wait(lock, [&] { return !s._free.empty(); });
            conn = s._free.back();
            s._free.pop_back();
            lock.unlock();
            if (PQstatus(conn) != CONNECTION_OK) {
                PQreset(conn);
                Prepare(conn);
            }
        }
        ~Lease() {
            {
                std::lock_guard lock(store._mutex);
                store._free.push_back(conn);
            }
            store._available.notify_one();
        }
    };

    // A repeated key is no error: whichever receiver got it first stored it.
    static bool Prepare(PGconn* c) {
        PGresult* r = PQprepare(c, "insert",
                                "INSERT INTO sessions(key, record, received, device_key)"
                                " VALUES($1, $2, $3, $4) ON CONFLICT (key) DO NOTHING",
                                4, nullptr);
        bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        return ok;
    }
    static bool Exec(PGconn* c, const char* sql) {
        PGresult* r = PQexec(c, sql);
        bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        return ok;
    }

    // Receivers that start together take turns (a transaction-scoped advisory lock) at creating the schema.
    bool Migrate(PGconn* c, std::string& error) {
        if (!Exec(c, "BEGIN") || !Exec(c, "SELECT pg_advisory_xact_lock(2502)") ||
            !Exec(c, "CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)"))
            return Rollback(c, error);
        PGresult* r = PQexec(c, "SELECT version FROM schema_version");
        int version =
            PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? std::atoi(PQgetvalue(r, 0, 0)) : 0;
        PQclear(r);
        if (version > kSchemaVersion) {
            Exec(c, "ROLLBACK");
            error = TooNew(version);
            return false;
        }
        // PostgreSQL stores arrived with version 2: nothing older to migrate.
        if (version == 0 && (!Exec(c, kPostgresCreate) || !Exec(c, "INSERT INTO schema_version VALUES(2)")))
            return Rollback(c, error);
        return Exec(c, "COMMIT") || Rollback(c, error);
    }
    bool Rollback(PGconn* c, std::string& error) {
        Fail(c, error);
        Exec(c, "ROLLBACK");
        return false;
    }
    static bool Fail(PGconn* c, std::string& error) {
        std::string why = PQerrorMessage(c);
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        for (char& ch : why)
            if (ch == '\n') ch = ' ';
        error = "cannot use the PostgreSQL database: " + why;
        return false;
    }

    std::vector<PGconn*> _all, _free;
    std::mutex _mutex;
    std::condition_variable _available;
    std::string _identity;
};

}  // namespace

bool AStore::IsPostgres(const std::string& where) {
    return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

std::unique_ptr<AStore> AStore::Open(const std::string& where, int connections, std::string& error) {
    if (IsPostgres(where)) {
        auto pg = std::make_unique<PostgresStore>();
        if (!pg->Open(where, connections, error)) return nullptr;
        return pg;
    }
    auto lite = std::make_unique<SqliteStore>();
    if (!lite->Open(where, error)) return nullptr;
    return lite;
}

}  // namespace cockpit
