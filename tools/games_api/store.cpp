/*
 * Keeps session records in SQLite or PostgreSQL behind one interface, chosen by the form of the
 * address. Opening a store first brings its schema up to date inside a transaction, filling in
 * summaries for older rows, and then prepares the insert statements. An insert writes the record,
 * its summary columns and one row a game together, or nothing when the key is already stored.
 * SQLite calls share one connection under a mutex, while PostgreSQL calls each borrow a connection
 * from a pool.
 */
#include "store.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

namespace cockpit {

using nlohmann::json;

// Rounds down for times before 1970 as well, where plain division would round towards zero: second
// -1 becomes -kSecondsPerDay / kSecondsPerDay, which is day -1 and not day 0.
int64_t DayOf(int64_t unixSeconds) {
    return unixSeconds >= 0 ? unixSeconds / kSecondsPerDay
                            : (unixSeconds - kSecondsPerDay + 1) / kSecondsPerDay;
}

// Accepts any JSON value, even one whose parsing failed: whatever is absent or of the wrong type
// is left at its default.
SessionSummary SessionSummary::Of(const json& record, int64_t received) {
    // Read defensively: migrations summarise rows that older receivers checked less.
    auto member = [](const json& obj, const char* name) -> const json& {
        // Returned by reference for absent members, so it must outlive the call; being null, it
        // also makes nested lookups end in null.
        static const json none;
        if (!obj.is_object()) return none;
        auto it = obj.find(name);
        return it == obj.end() ? none : *it;
    };
    auto count = [](const json& v) { return v.is_number_integer() ? v.get<int64_t>() : int64_t(0); };
    SessionSummary s;
    s.received = received;
    const json& device = member(record, "device_key");
    if (device.is_string()) s.deviceKey = device.get<std::string>();
    const json& session = member(record, "session");
    const json& key = member(session, "key");
    if (key.is_string()) s.key = key.get<std::string>();
    // The order fixes what s.ads means: both stores write indexes 0, 1 and 2 to the columns
    // ads_interstitial, ads_rewarded and ads_banner.
    const char* lists[3] = {"ads_interstitial", "ads_rewarded", "ads_banner"};
    for (int f = 0; f < 3; ++f)
        if (const json& list = member(session, lists[f]); list.is_array()) s.ads[f] = int64_t(list.size());
    if (const json& games = member(session, "games"); games.is_array())
        for (const json& g : games) {
            const json& status = member(g, "status");
            // Level and status are NOT NULL columns without a default, so a game lacking either is
            // dropped. A missing play time is kept as 0.
            if (!member(g, "level").is_number_integer() || !status.is_string()) continue;
            s.games.push_back(
                {count(member(g, "level")), status.get<std::string>(), count(member(g, "playtime"))});
        }
    return s;
}

namespace {

// Schema history. Version 1 (the first receivers, SQLite only) had no version table and no device column;
// version 2 added the device; version 3 keeps what the dashboard counts beside each record: its day, its
// paid impressions, and a row a game. Both databases read the same statements.

// The games table and the indexes the dashboard's queries use, new in version 3.
#define COCKPIT_SUMMARY_TABLES                                                            \
    "CREATE TABLE games(session_key TEXT NOT NULL, device_key TEXT, day BIGINT NOT NULL," \
    " level BIGINT NOT NULL, status TEXT NOT NULL, playtime BIGINT NOT NULL);"            \
    "CREATE INDEX sessions_day ON sessions(day);"                                         \
    "CREATE INDEX sessions_device_day ON sessions(device_key, day);"                      \
    "CREATE INDEX games_level ON games(level, playtime);"
// An empty database gets the current schema in one step and skips the migrations below, so a
// schema change must be made both here and in a migration.
const char* kCreate =
    "CREATE TABLE sessions(key TEXT PRIMARY KEY NOT NULL, record TEXT NOT NULL, received BIGINT NOT NULL,"
    " device_key TEXT, day BIGINT NOT NULL DEFAULT 0, ads_interstitial BIGINT NOT NULL DEFAULT 0,"
    " ads_rewarded BIGINT NOT NULL DEFAULT 0, ads_banner BIGINT NOT NULL DEFAULT 0);" COCKPIT_SUMMARY_TABLES;
// Leads only to version 2, so kFrom2 has to run after it.
const char* kFrom1 =
    "ALTER TABLE sessions ADD COLUMN device_key TEXT;"
    "CREATE INDEX sessions_received ON sessions(received);";
// The defaults are needed because the table may already hold rows, which a NOT NULL column could
// not otherwise accept. Backfill then replaces these zeros with real values.
const char* kFrom2 =
    "ALTER TABLE sessions ADD COLUMN day BIGINT NOT NULL DEFAULT 0;"
    "ALTER TABLE sessions ADD COLUMN ads_interstitial BIGINT NOT NULL DEFAULT 0;"
    "ALTER TABLE sessions ADD COLUMN ads_rewarded BIGINT NOT NULL DEFAULT 0;"
    "ALTER TABLE sessions ADD COLUMN ads_banner BIGINT NOT NULL DEFAULT 0;" COCKPIT_SUMMARY_TABLES;
#undef COCKPIT_SUMMARY_TABLES
// SQLite treats $1 as a name and numbers names by first appearance, so the parameters must stay in
// ascending order in the text for the bind positions to match PostgreSQL's. The same goes for
// kInsertGame.
const char* kSetSummary =
    "UPDATE sessions SET device_key = $1, day = $2, ads_interstitial = $3, ads_rewarded = $4, ads_banner = $5"
    " WHERE key = $6";
const char* kInsertGame =
    "INSERT INTO games(session_key, device_key, day, level, status, playtime) VALUES($1, $2, $3, $4, $5, $6)";

std::string TooNew(int version) {
    return "the database's schema version " + std::to_string(version) + " is newer than this receiver's " +
           std::to_string(AStore::kSchemaVersion);
}

// The store for a database file. Insert, Scan and Query hold the mutex for their whole run,
// callbacks included, so a callback must not call the store again: the mutex is not recursive. The
// private helpers take no lock and rely on the caller holding it, or on Open running before the
// store is shared.
class SqliteStore final : public AStore {
  public:
    ~SqliteStore() override {
        // Statements never prepared are still null, which sqlite3_finalize accepts, so this also
        // cleans up after an Open that failed halfway.
        for (sqlite3_stmt* st : {_insert, _setSummary, _insertGame}) sqlite3_finalize(st);
        if (_db) sqlite3_close_v2(_db);
    }

    bool Open(const std::string& path, std::string& error) {
        _path = path;
        if (sqlite3_open(path.c_str(), &_db) != SQLITE_OK) return Fail(error);
        // Waits up to five seconds for another connection's lock instead of failing at once. The
        // journal mode is set before BEGIN because it cannot change to WAL inside a transaction,
        // and IMMEDIATE takes the write lock before the version is read, so two processes cannot
        // both decide to migrate.
        sqlite3_busy_timeout(_db, 5000);
        // WAL with the default full sync: an acknowledged session is on disk.
        if (!Exec("PRAGMA journal_mode=WAL") || !Exec("BEGIN IMMEDIATE")) return Fail(error);
        int version = -1;
        // Int gives -2 on an error and -1 when the table has no row, and only the error ends the
        // opening here.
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
        // Version 0 runs kCreate alone, 1 runs kFrom1 and then kFrom2, 2 runs kFrom2, and 3
        // changes nothing.
        bool ok = version == 0 ? Exec(kCreate) : true;
        if (ok && version == 1) ok = Exec(kFrom1);
        // The two statements are prepared only after kFrom2 has run, since they name columns and a
        // table that it creates; Backfill then uses them.
        if (ok && (version == 1 || version == 2))
            ok = Exec(kFrom2) && Prepare(kSetSummary, _setSummary) && Prepare(kInsertGame, _insertGame) &&
                 Backfill();
        // The version row is replaced in the same transaction as the schema change, so a failure
        // leaves the old schema with its old number.
        if (!ok || !Exec("DELETE FROM schema_version") ||
            !Exec("INSERT INTO schema_version VALUES(" + std::to_string(kSchemaVersion) + ")") ||
            !Exec("COMMIT"))
            return Rollback(error);
        bool prepared =
            Prepare(
                "INSERT OR IGNORE INTO sessions(key, record, received, device_key, day,"
                " ads_interstitial, ads_rewarded, ads_banner) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                _insert) &&
            Prepare(kSetSummary, _setSummary) && Prepare(kInsertGame, _insertGame);
        return prepared || Fail(error);
    }

    // Stores a session and its games in one transaction. A repeated key is no error: it is
    // reported as Duplicate and leaves the stored row and its games untouched.
    Put Insert(const SessionSummary& s, const std::string& record) override {
        std::lock_guard lock(_mutex);
        if (!Exec("BEGIN")) return Put::Failed;
        // A statement that has been stepped must be reset before it can be bound again.
        // SQLITE_STATIC makes SQLite read the caller's bytes without a copy, which works because s
        // and record outlive the step.
        sqlite3_reset(_insert);
        sqlite3_bind_text(_insert, 1, s.key.data(), int(s.key.size()), SQLITE_STATIC);
        sqlite3_bind_text(_insert, 2, record.data(), int(record.size()), SQLITE_STATIC);
        sqlite3_bind_int64(_insert, 3, s.received);
        BindDevice(_insert, 4, s);
        sqlite3_bind_int64(_insert, 5, DayOf(s.received));
        for (int f = 0; f < 3; ++f) sqlite3_bind_int64(_insert, 6 + f, s.ads[f]);
        bool ok = sqlite3_step(_insert) == SQLITE_DONE;
        // An insert ignored for its key still ends in SQLITE_DONE, so the number of changed rows
        // tells a new session from a repeated one.
        bool stored = ok && sqlite3_changes(_db) > 0;
        if (stored) ok = InsertGames(s);
        if (!ok || !Exec("COMMIT")) {
            Exec("ROLLBACK");
            return Put::Failed;
        }
        return stored ? Put::Stored : Put::Duplicate;
    }

    bool Scan(const std::function<void(const StoredSession&)>& each, std::string& error) override {
        std::lock_guard lock(_mutex);
        return ScanLocked(each) || Fail(error);
    }

    bool Query(const std::string& sql, const std::function<void(const Row&)>& each,
               std::string& error) override {
        std::lock_guard lock(_mutex);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(_db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return Fail(error);
        Row row;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            // Every column starts as nullopt and is filled only if not NULL, so callers can tell
            // NULL from empty text and nothing carries over from the previous row.
            row.assign(size_t(sqlite3_column_count(st)), std::nullopt);
            for (int i = 0; i < int(row.size()); ++i)
                if (sqlite3_column_type(st, i) != SQLITE_NULL)
                    row[size_t(i)] = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            each(row);
        }
        sqlite3_finalize(st);
        return rc == SQLITE_DONE || Fail(error);
    }

    // Resolves the path so that different spellings of one file give the same identity, and falls
    // back to the path as given if that fails.
    std::string Identity() const override {
        std::error_code ec;
        auto canonical = std::filesystem::weakly_canonical(_path, ec);
        return "sqlite:" + (ec ? _path : canonical.string());
    }

  private:
    // sqlite3_exec runs all statements in the text and stops at the first error, which the
    // multi-statement schema strings depend on.
    bool Exec(const std::string& sql) {
        return sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Finalizes what st held, so Open can prepare the same statement again after a migration
    // without leaking the first one; st must therefore be null or a live statement.
    bool Prepare(const char* sql, sqlite3_stmt*& st) {
        sqlite3_finalize(st);
        st = nullptr;
        return sqlite3_prepare_v2(_db, sql, -1, &st, nullptr) == SQLITE_OK;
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
    // A session without a device key is stored as NULL, not as empty text, so distinct counts of
    // players leave it out.
    static void BindDevice(sqlite3_stmt* st, int at, const SessionSummary& s) {
        if (s.deviceKey)
            sqlite3_bind_text(st, at, s.deviceKey->data(), int(s.deviceKey->size()), SQLITE_STATIC);
        else
            sqlite3_bind_null(st, at);
    }
    // Runs inside the caller's transaction and stops at the first failure, leaving the rollback to
    // the caller. Both Insert and Backfill use it.
    bool InsertGames(const SessionSummary& s) {
        for (const SessionSummary::Game& g : s.games) {
            sqlite3_reset(_insertGame);
            sqlite3_bind_text(_insertGame, 1, s.key.data(), int(s.key.size()), SQLITE_STATIC);
            BindDevice(_insertGame, 2, s);
            sqlite3_bind_int64(_insertGame, 3, DayOf(s.received));
            sqlite3_bind_int64(_insertGame, 4, g.level);
            sqlite3_bind_text(_insertGame, 5, g.status.data(), int(g.status.size()), SQLITE_STATIC);
            sqlite3_bind_int64(_insertGame, 6, g.playtime);
            if (sqlite3_step(_insertGame) != SQLITE_DONE) return false;
        }
        return true;
    }
    // Oldest first, with rowid settling equal arrival times. One StoredSession is reused for all
    // rows, so a callback must copy what it wants to keep.
    bool ScanLocked(const std::function<void(const StoredSession&)>& each) {
        sqlite3_stmt* sel = nullptr;
        if (sqlite3_prepare_v2(_db, "SELECT key, received, record FROM sessions ORDER BY received, rowid", -1,
                               &sel, nullptr) != SQLITE_OK)
            return false;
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
        return rc == SQLITE_DONE;
    }
    // Sessions stored before version 3 get their summary from their records.
    bool Backfill() {
        // Summaries are collected before anything is written, so the table is not updated while
        // the SELECT is still walking it. The records themselves are not kept, only their
        // summaries.
        std::vector<SessionSummary> all;
        if (!ScanLocked([&](const StoredSession& row) {
                SessionSummary s = SessionSummary::Of(json::parse(row.record, nullptr, false), row.received);
                // The row's own key replaces the one in the record, because the update finds the
                // row by it, even when the record cannot be parsed.
                s.key = row.key;
                all.push_back(std::move(s));
            }))
            return false;
        for (const SessionSummary& s : all) {
            sqlite3_reset(_setSummary);
            BindDevice(_setSummary, 1, s);
            sqlite3_bind_int64(_setSummary, 2, DayOf(s.received));
            for (int f = 0; f < 3; ++f) sqlite3_bind_int64(_setSummary, 3 + f, s.ads[f]);
            sqlite3_bind_text(_setSummary, 6, s.key.data(), int(s.key.size()), SQLITE_STATIC);
            if (sqlite3_step(_setSummary) != SQLITE_DONE || !InsertGames(s)) return false;
        }
        return true;
    }
    // Returns false so that callers can end with "ok || Fail(error)". It reads the connection's
    // latest message, so it must come before any further call on the database.
    bool Fail(std::string& error) {
        error = "cannot use the database " + _path + ": " + (_db ? sqlite3_errmsg(_db) : "out of memory");
        return false;
    }
    // The message is taken first, since a ROLLBACK would overwrite it.
    bool Rollback(std::string& error) {
        Fail(error);
        Exec("ROLLBACK");
        return false;
    }

    std::string _path;
    sqlite3* _db = nullptr;
    sqlite3_stmt *_insert = nullptr, *_setSummary = nullptr, *_insertGame = nullptr;
    std::mutex _mutex;  // one connection, shared by the serving threads
};

// A PostgreSQL array literal of the values ({"WIN","LOSE"}); `quote` for text.
template <class T, class F>
std::string ArrayOf(const std::vector<T>& items, F value, bool quote) {
    // An empty list gives {}, which unnest turns into no rows.
    std::string out = "{";
    for (const T& item : items) {
        if (out.size() > 1) out += ',';
        std::string v = value(item);
        if (!quote) {
            out += v;
            continue;
        }
        out += '"';
        for (char ch : v) {
            // Quotes and backslashes get a backslash, so a"b is written as "a\"b". The surrounding
            // quotes keep commas and braces in a value from being read as array syntax.
            if (ch == '"' || ch == '\\') out += '\\';
            out += ch;
        }
        out += '"';
    }
    return out + "}";
}

// The store for a PostgreSQL server, with a pool of connections so that several threads can work
// at once. A call holds its connection until its callbacks have returned, so a callback that calls
// the store again needs a second one, and with a pool of one it would wait forever.
class PostgresStore final : public AStore {
  public:
    ~PostgresStore() override {
        for (PGconn* c : _all) PQfinish(c);
    }

    bool Open(const std::string& uri, int connections, std::string& error) {
        for (int i = 0; i < std::max(1, connections); ++i) {
            PGconn* c = PQconnectdb(uri.c_str());
            // Recorded before the status check because a failed connection must also be passed to
            // PQfinish, which the destructor does for everything in _all.
            _all.push_back(c);
            if (PQstatus(c) != CONNECTION_OK) return Fail(c, error);
            PQsetNoticeProcessor(
                c, [](void*, const char*) {}, nullptr);  // "already exists, skipping"
            // Only the first connection migrates, and before its Prepare, as the insert statement
            // names the version 3 columns and the games table.
            if (i == 0 && !Migrate(c, error)) return false;
            if (!Prepare(c)) return Fail(c, error);
            _free.push_back(c);
        }
        // Built from host, port and database name alone, so the user and password of the uri do
        // not reach the text that ComputeStats reports.
        _identity =
            std::string("postgresql:") + PQhost(_all[0]) + ":" + PQport(_all[0]) + "/" + PQdb(_all[0]);
        return true;
    }

    Put Insert(const SessionSummary& s, const std::string& record) override {
        Lease lease(*this);
        std::string received = std::to_string(s.received), day = std::to_string(DayOf(s.received));
        std::string ads[3] = {std::to_string(s.ads[0]), std::to_string(s.ads[1]), std::to_string(s.ads[2])};
        using Game = SessionSummary::Game;
        // The games travel as three arrays of equal length that the statement zips back into rows.
        // Levels 3 and 4 become {3,4}, with {"WIN","LOSE"} and {25000,31000} beside them.
        std::string levels = ArrayOf(
            s.games, [](const Game& g) { return std::to_string(g.level); }, false);
        std::string statuses = ArrayOf(
            s.games, [](const Game& g) { return g.status; }, true);
        std::string playtimes = ArrayOf(
            s.games, [](const Game& g) { return std::to_string(g.playtime); }, false);
        // The order matches $1 to $11 of the prepared statement, and a null pointer is sent as SQL
        // NULL.
        const char* values[11] = {
            s.key.c_str(),  record.c_str(),   received.c_str(), s.deviceKey ? s.deviceKey->c_str() : nullptr,
            day.c_str(),    ads[0].c_str(),   ads[1].c_str(),   ads[2].c_str(),
            levels.c_str(), statuses.c_str(), playtimes.c_str()};
        PGresult* r = PQexecPrepared(lease.conn, "insert", 11, values, nullptr, nullptr, 0);
        // The statement answers with one row holding the number of sessions stored: "1" for a new
        // key, "0" for a repeated one. Anything else is a failure.
        Put put = PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1 ? Put::Failed
                  : std::string(PQgetvalue(r, 0, 0)) == "1"                 ? Put::Stored
                                                                            : Put::Duplicate;
        PQclear(r);
        return put;
    }

    bool Scan(const std::function<void(const StoredSession&)>& each, std::string& error) override {
        Lease lease(*this);
        return ScanOn(lease.conn, each) || Fail(lease.conn, error);
    }

    bool Query(const std::string& sql, const std::function<void(const Row&)>& each,
               std::string& error) override {
        Lease lease(*this);
        // libpq holds the whole result in memory before the first callback, so a large query costs
        // memory here where SQLite steps row by row.
        PGresult* r = PQexec(lease.conn, sql.c_str());
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            PQclear(r);
            return Fail(lease.conn, error);
        }
        Row row;
        for (int i = 0, n = PQntuples(r); i < n; ++i) {
            row.assign(size_t(PQnfields(r)), std::nullopt);
            for (int j = 0; j < int(row.size()); ++j)
                if (!PQgetisnull(r, i, j)) row[size_t(j)] = std::string(PQgetvalue(r, i, j));
            each(row);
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
        // Blocks until a connection is free. The lock is dropped before the status check, so a
        // slow reconnection does not hold up threads that are taking or returning other
        // connections.
        explicit Lease(PostgresStore& s) : store(s) {
            std::unique_lock lock(s._mutex);
            s._available.wait(lock, [&] { return !s._free.empty(); });
            conn = s._free.back();
            s._free.pop_back();
            lock.unlock();
            // The status turns bad only once a call has met the break, so that call fails and the
            // next lease reconnects. Prepared statements belong to the server session, so "insert"
            // has to be prepared again after a reset.
            if (PQstatus(conn) != CONNECTION_OK) {
                PQreset(conn);
                Prepare(conn);
            }
        }
        // Returns the connection whatever the outcome, and notifies after unlocking so that the
        // woken thread does not run straight into a held mutex.
        ~Lease() {
            {
                std::lock_guard lock(store._mutex);
                store._free.push_back(conn);
            }
            store._available.notify_one();
        }
    };

    // One round trip stores the session and its games, or (a repeated key, which whichever receiver got it
    // first stored) neither; the answer is how many sessions were stored.
    static bool Prepare(PGconn* c) {
        // On a conflict RETURNING yields no row, so s is empty and the join in g inserts no games.
        // PostgreSQL runs g to completion even though the final SELECT does not read it.
        PGresult* r = PQprepare(
            c, "insert",
            "WITH s AS (INSERT INTO sessions(key, record, received, device_key, day, ads_interstitial,"
            " ads_rewarded, ads_banner) VALUES($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT (key) DO NOTHING"
            " RETURNING key, device_key, day),"
            " g AS (INSERT INTO games(session_key, device_key, day, level, status, playtime)"
            " SELECT s.key, s.device_key, s.day, x.level, x.status, x.playtime"
            " FROM s, unnest($9::bigint[], $10::text[], $11::bigint[]) AS x(level, status, playtime))"
            " SELECT count(*) FROM s",
            11, nullptr);
        bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        return ok;
    }
    // Accepts both kinds of success, because the advisory lock is taken by a SELECT, which returns
    // rows, while the schema statements return none.
    static bool Exec(PGconn* c, const char* sql) {
        PGresult* r = PQexec(c, sql);
        bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        return ok;
    }
    // Sends the values as text and lets the server infer their types; a null pointer becomes SQL
    // NULL.
    static bool Params(PGconn* c, const char* sql, std::initializer_list<const char*> values) {
        std::vector<const char*> v(values);
        PGresult* r = PQexecParams(c, sql, int(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
        bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        return ok;
    }
    // Ties in arrival time are settled by key, so the order is the same on each run. On a failed
    // query n is 0 and no callback runs.
    static bool ScanOn(PGconn* c, const std::function<void(const StoredSession&)>& each) {
        PGresult* r = PQexec(c, "SELECT key, received, record FROM sessions ORDER BY received, key");
        bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
        StoredSession s;
        for (int i = 0, n = ok ? PQntuples(r) : 0; i < n; ++i) {
            s.key = PQgetvalue(r, i, 0);
            s.received = std::stoll(PQgetvalue(r, i, 1));
            s.record.assign(PQgetvalue(r, i, 2), size_t(PQgetlength(r, i, 2)));
            each(s);
        }
        PQclear(r);
        return ok;
    }
    // Sessions stored before version 3 get their summary from their records.
    static bool Backfill(PGconn* c) {
        // Works on the migrating connection, inside Migrate's open transaction, so a failure here
        // undoes the new columns as well.
        std::vector<SessionSummary> all;
        if (!ScanOn(c, [&](const StoredSession& row) {
                SessionSummary s = SessionSummary::Of(json::parse(row.record, nullptr, false), row.received);
                s.key = row.key;
                all.push_back(std::move(s));
            }))
            return false;
        for (const SessionSummary& s : all) {
            std::string day = std::to_string(DayOf(s.received));
            std::string ads[3] = {std::to_string(s.ads[0]), std::to_string(s.ads[1]),
                                  std::to_string(s.ads[2])};
            const char* device = s.deviceKey ? s.deviceKey->c_str() : nullptr;
            if (!Params(c, kSetSummary,
                        {device, day.c_str(), ads[0].c_str(), ads[1].c_str(), ads[2].c_str(), s.key.c_str()}))
                return false;
            for (const SessionSummary::Game& g : s.games) {
                std::string level = std::to_string(g.level), playtime = std::to_string(g.playtime);
                if (!Params(c, kInsertGame,
                            {s.key.c_str(), device, day.c_str(), level.c_str(), g.status.c_str(),
                             playtime.c_str()}))
                    return false;
            }
        }
        return true;
    }

    // Receivers that start together take turns (a transaction-scoped advisory lock) at the migration.
    bool Migrate(PGconn* c, std::string& error) {
        // The lock lasts until COMMIT or ROLLBACK. A receiver that waited for it reads the version
        // only afterwards, finds the finished schema and skips the migration.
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
        // PostgreSQL stores began at version 2.
        bool ok = version == 0 ? Exec(c, kCreate) : true;
        if (ok && version == 2) ok = Exec(c, kFrom2) && Backfill(c);
        // Runs whether or not a migration was needed and leaves exactly one version row.
        std::string set = "DELETE FROM schema_version; INSERT INTO schema_version VALUES(" +
                          std::to_string(kSchemaVersion) + ")";
        if (!ok || !Exec(c, set.c_str()) || !Exec(c, "COMMIT")) return Rollback(c, error);
        return true;
    }
    // Reads the error before ROLLBACK, whose own result would replace it.
    bool Rollback(PGconn* c, std::string& error) {
        Fail(c, error);
        Exec(c, "ROLLBACK");
        return false;
    }
    // Flattens libpq's message, which can span several lines and ends in a newline, into a single
    // line.
    static bool Fail(PGconn* c, std::string& error) {
        std::string why = PQerrorMessage(c);
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        for (char& ch : why)
            if (ch == '\n') ch = ' ';
        error = "cannot use the PostgreSQL database: " + why;
        return false;
    }

    // _all owns the connections and is not changed after Open; _free holds the idle ones and is
    // guarded by _mutex once calls begin.
    std::vector<PGconn*> _all, _free;
    std::mutex _mutex;
    std::condition_variable _available;
    std::string _identity;
};

}  // namespace

// rfind with position 0 can only match at the start, so this tests the prefix. Any other text is
// taken as a SQLite file path.
bool AStore::IsPostgres(const std::string& where) {
    return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

// Returns null with error set on failure, and the half-opened store closes its connections as it
// is destroyed. The connections count matters only to PostgreSQL, where values below 1 are raised
// to 1.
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
