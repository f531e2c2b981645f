#include "platform/data/playerprefs.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "platform/core/log.h"
#include "platform/data/codec.h"
#include "platform/data/json.h"
#include "platform/data/savefiles.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

constexpr const char* kFileName = "prefs.db";
// The log is checkpointed off the main thread once it holds this many pages (about 1 MB), and a log file
// grown past kLogBytes is cut back to it once its pages are in the file (and to nothing at a quit).
constexpr int kCheckpointPages = 256;
constexpr int kLogBytes = 1 << 20;
// While the file is locked or full, queued writes are retried at most this often.
constexpr auto kRetryInterval = std::chrono::milliseconds(100);
// How long closing the store may wait for a lock to go before it gives up on the queued writes.
constexpr int kCloseWaitMs = 1000;

enum Stmt { kSet, kDelete, kDeleteAll, kBegin, kCommit, kRollback, kStmtCount };

const char* const kSql[kStmtCount] = {
    ("INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
     "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"),
    "DELETE FROM prefs WHERE key = ?1",
    "DELETE FROM prefs",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
};

// Checkpoints the write-ahead log on a thread of its own, over its own connection, so that copying the
// log into the file (and its fsync) never runs inside a frame. The thread starts at the first request: a
// process that is still single-threaded starts faster (the C library skips its stream locks, and the window
// system reads its tables a character at a time).
class Checkpointer {
  public:
    void Start(std::string file) {
        Stop();
        _file = std::move(file);
        _stop = false;
        _wanted = false;
        _started = true;
    }
    void Request() {
#ifdef __EMSCRIPTEN__
        if (_started) Checkpoint(_db);  // a page has no threads: at once (the file is in memory)
        return;
#endif
        if (!_started) return;
        if (!_thread.joinable()) {
            _wanted = true;
            _thread = std::thread([this] { Run(); });
            return;
        }
        {
            std::lock_guard lock(_mutex);
            _wanted = true;
        }
        _cv.notify_one();
    }
    void Stop() {
        _started = false;
#ifdef __EMSCRIPTEN__
        if (_db) sqlite3_close_v2(_db);
        _db = nullptr;
#endif
        if (!_thread.joinable()) return;
        {
            std::lock_guard lock(_mutex);
            _stop = true;
        }
        _cv.notify_one();
        _thread.join();
    }
    ~Checkpointer() {
        Stop();
    }

  private:
    void Run() {
        sqlite3* db = nullptr;
        for (;;) {
            {
                std::unique_lock lock(_mutex);
                _cv.wait(lock, [this] { return _wanted || _stop; });
                if (_stop) break;
                _wanted = false;
            }
            Checkpoint(db);
        }
        if (db) sqlite3_close_v2(db);
    }
    void Checkpoint(sqlite3*& db) {
        if (!db) {
            // A connection that has read nothing yet does not know the file is in WAL mode, and its
            // checkpoint silently does nothing: one read first.
            if (sqlite3_open_v2(_file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
                sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_OK) {
                sqlite3_close_v2(db);
                db = nullptr;
                return;
            }
        }
        sqlite3_busy_timeout(db, 100);
        int persistWal = 1;  // should this connection close last, the log file stays too
        sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persistWal);
        // Passive: the copy (and its fsync) never waits for, nor holds up, the writer on the main thread.
        // Once every page is in the file, the next write starts the log over and cuts the file back to
        // kLogBytes (journal_size_limit).
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }

    std::string _file;
    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _cv;
    bool _wanted = false;
    bool _stop = false;
    bool _started = false;  // between Start and Stop
#ifdef __EMSCRIPTEN__
    sqlite3* _db = nullptr;
#endif
};

// The values live in memory (reads never touch the file); every write goes to the file at once when it
// can, and otherwise waits in a queue that is retried without blocking.
struct Store {
    sqlite3* db = nullptr;
    sqlite3_stmt* stmts[kStmtCount] = {};
    fs::path dir;   // the folder asked for (empty: the default)
    fs::path file;  // the file open, empty in memory
    bool opened = false;
    bool memory = false;
    std::map<std::string, PrefEntry, std::less<>> values;
    // Writes not yet in the file: a wipe first, then each key's current value (or its deletion).
    bool pendingWipe = false;
    std::set<std::string, std::less<>> pendingKeys;
    std::chrono::steady_clock::time_point nextRetry{};
    bool waitReported = false;                         // one line per spell of failed writes
    std::set<std::string, std::less<>> clampReported;  // keys read as an int beyond its range
    Checkpointer checkpointer;

    ~Store() { CloseDb(); }

    void CloseDb() {
        checkpointer.Stop();
        for (auto*& s : stmts) {
            if (s) sqlite3_finalize(s);
            s = nullptr;
        }
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }
    size_t pending() const { return pendingKeys.size() + (pendingWipe ? 1 : 0); }
};

Store& store() {
    static Store s;
    return s;
}

// Only a file SQLite itself calls damaged may be moved aside; anything else (a full disk, a file the
// user cannot read, a lock, a folder in the way) is a passing state of the machine, not of the file.
bool IsDamage(int code) {
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

struct OpenError {
    int code = SQLITE_OK;
    std::string why;
};

bool Fail(sqlite3* db, int rc, OpenError& err) {
    err.code = rc;
    err.why = db ? WriteFailure(sqlite3_system_errno(db), sqlite3_errmsg(db)) : sqlite3_errstr(rc);
    return false;
}

// A file whose header reads well can still hold broken pages.
bool QuickCheck(sqlite3* db, OpenError& err) {
    std::string check;
    int rc = sqlite3_exec(
        db, "PRAGMA quick_check",
        [](void* out, int, char** v, char**) {
            if (static_cast<std::string*>(out)->empty() && v[0]) *static_cast<std::string*>(out) = v[0];
            return 0;
        },
        &check, nullptr);
    if (rc != SQLITE_OK) return Fail(db, rc, err);
    if (check != "ok") {
        err.code = SQLITE_CORRUPT;
        err.why = "integrity check: " + check;
        return false;
    }
    return true;
}

// Every row into `out`; false when the table cannot be read at all.
bool LoadRows(sqlite3* db, std::map<std::string, PrefEntry, std::less<>>& out, OpenError& err) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &st, nullptr);
    if (rc != SQLITE_OK) return Fail(db, rc, err);
    auto text = [st](int col) {
        const unsigned char* t = sqlite3_column_text(st, col);
        int n = sqlite3_column_bytes(st, col);
        return t ? std::string(reinterpret_cast<const char*>(t), size_t(n)) : std::string();
    };
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        PrefEntry e;
        e.key = text(0);
        int type = sqlite3_column_int(st, 1);
        if (type == int(PrefType::Float)) {
            e.type = PrefType::Float;
            e.floatValue = float(sqlite3_column_double(st, 2));
        } else if (type == int(PrefType::String)) {
            e.type = PrefType::String;
            e.stringValue = text(2);
        } else {
            e.type = PrefType::Int;
            e.intValue = sqlite3_column_int64(st, 2);
        }
        std::string key = e.key;
        out[std::move(key)] = std::move(e);
    }
    if (rc != SQLITE_DONE) Fail(db, rc, err);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

// Opens `file` for reading and writing: schema, pragmas, integrity, statements and every value.
bool OpenFile(Store& s, const fs::path& file, OpenError& err) {
    std::map<std::string, PrefEntry, std::less<>> values;
    MakePrivateFile(file, true);
    int rc = sqlite3_open_v2(file.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    bool ok = rc == SQLITE_OK || Fail(s.db, rc, err);
    if (ok) {
        // Opening may wait a little for another process; writes later never wait (they queue).
        sqlite3_busy_timeout(s.db, 1000);
        sqlite3_extended_result_codes(s.db, 0);
        // Closing still checkpoints the log into the file, but keeps the emptied log file: deleting it at
        // every quit and making it again at every start cost two file-system syncs and an unlink.
        int persistWal = 1;
        sqlite3_file_control(s.db, "main", SQLITE_FCNTL_PERSIST_WAL, &persistWal);
        // synchronous is a property of the connection: set it on every open. The log is checkpointed by
        // the store's own thread, not by whichever write happens to fill it.
        const std::string setup =
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0;"
            "PRAGMA journal_size_limit=" +
            std::to_string(kLogBytes) +
            ";"
            "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";
        rc = sqlite3_exec(s.db, setup.c_str(), nullptr, nullptr, nullptr);
        ok = rc == SQLITE_OK || Fail(s.db, rc, err);
    }
    ok = ok && QuickCheck(s.db, err);
    // journal_mode answers with the mode it got rather than failing: a log that cannot be made leaves the
    // file in its old mode, where a write would stall other readers; treat it as a file not usable now.
    if (ok) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(s.db, "PRAGMA journal_mode", -1, &st, nullptr);
        std::string mode;
        if (st && sqlite3_step(st) == SQLITE_ROW)
            mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        if (mode != "wal") {
            err.code = SQLITE_CANTOPEN;
            err.why = "the write-ahead log cannot be made (journal mode '" + mode + "')";
            ok = false;
        }
    }
    for (int i = 0; ok && i < kStmtCount; ++i)
        if (rc = sqlite3_prepare_v3(s.db, kSql[i], -1, SQLITE_PREPARE_PERSISTENT, &s.stmts[i], nullptr);
            rc != SQLITE_OK)
            ok = Fail(s.db, rc, err);
    ok = ok && LoadRows(s.db, values, err);
    if (!ok) {
        s.CloseDb();
        return false;
    }
    sqlite3_busy_timeout(s.db, 0);
    sqlite3_wal_hook(
        s.db,
        [](void* ctx, sqlite3*, const char*, int pages) {
            if (pages >= kCheckpointPages) static_cast<Store*>(ctx)->checkpointer.Request();
            return SQLITE_OK;
        },
        &s);
    s.checkpointer.Start(file.string());
    s.values = std::move(values);
    return true;
}

// What can be read of a file that cannot be opened for writing; the file is not changed in any way.
size_t ReadWhatCan(const fs::path& file, std::map<std::string, PrefEntry, std::less<>>& out) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return 0;
    // First with its write-ahead log (the latest values), then the main file alone, trusted as it is.
    for (const char* query : {"?mode=ro", "?mode=ro&immutable=1"}) {
        std::string uri = "file:" + file.string() + query;
        sqlite3* db = nullptr;
        OpenError err;
        std::map<std::string, PrefEntry, std::less<>> rows;
        bool ok =
            sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK &&
            LoadRows(db, rows, err);
        sqlite3_close_v2(db);
        if (ok) {
            out = std::move(rows);
            return out.size();
        }
    }
    return 0;
}

fs::path AsideName(const fs::path& file) {
    std::string base = file.string() + ".damaged-" + std::to_string(std::time(nullptr));
    fs::path p = base;
    std::error_code ec;
    for (int n = 2; fs::exists(p, ec); ++n) p = base + "-" + std::to_string(n);
    return p;
}

void EnsureOpen() {
    Store& s = store();
    if (!s.opened) PlayerPrefs::Open(s.dir.empty() ? PlayerPrefs::DefaultDataDir() : s.dir);
}

void BindKey(sqlite3_stmt* st, std::string_view key) {
    // Keys are always parameters, never part of the SQL text.
    sqlite3_bind_text(st, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
}

int Step(Stmt which) {
    sqlite3_stmt* st = store().stmts[which];
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc;
}

// Writes one queued key's current value (or its absence).
int WriteKey(Store& s, const std::string& key) {
    auto it = s.values.find(key);
    if (it == s.values.end()) {
        BindKey(s.stmts[kDelete], key);
        return Step(kDelete);
    }
    sqlite3_stmt* st = s.stmts[kSet];
    const PrefEntry& e = it->second;
    BindKey(st, key);
    sqlite3_bind_int(st, 2, int(e.type));
    switch (e.type) {
        case PrefType::Int:
            sqlite3_bind_int64(st, 3, e.intValue);
            break;
        case PrefType::Float:
            sqlite3_bind_double(st, 3, double(e.floatValue));
            break;
        case PrefType::String:
            sqlite3_bind_text(st, 3, e.stringValue.data(), int(e.stringValue.size()), SQLITE_TRANSIENT);
            break;
    }
    return Step(kSet);
}

// Moves the queue into the file: one statement for a single write, else one transaction. On failure
// (a lock held by another process, a full disk) the queue stays as it was and is tried again later.
bool Flush(Store& s) {
    if (!s.db || s.pending() == 0) return true;
    int rc = SQLITE_DONE;
    bool single = s.pending() == 1;
    if (!single && (rc = Step(kBegin)) != SQLITE_DONE) {
        // nothing begun
    } else {
        if (s.pendingWipe) rc = Step(kDeleteAll);
        for (auto it = s.pendingKeys.begin(); rc == SQLITE_DONE && it != s.pendingKeys.end(); ++it)
            rc = WriteKey(s, *it);
        if (!single) {
            if (rc == SQLITE_DONE) rc = Step(kCommit);
            if (rc != SQLITE_DONE && !sqlite3_get_autocommit(s.db)) Step(kRollback);
        }
    }
    if (rc == SQLITE_DONE) {
        size_t written = s.pending();
        s.pendingWipe = false;
        s.pendingKeys.clear();
        if (s.waitReported) {
            s.waitReported = false;
            PLOG_INFO("data",
                      "preferences: the " << written << " waiting writes are now in " << s.file.string());
        }
        return true;
    }
    s.nextRetry = std::chrono::steady_clock::now() + kRetryInterval;
    if (!s.waitReported) {
        s.waitReported = true;
        PLOG_ERROR("data", "preferences: cannot write to "
                               << s.file.string() << " now ("
                               << WriteFailure(sqlite3_system_errno(s.db), sqlite3_errmsg(s.db))
                               << "); the values are kept in memory and written "
                                  "when it can be");
    }
    return false;
}

void Queue(std::string_view key) {
    Store& s = store();
    if (!s.db) return;
    if (s.pendingKeys.find(key) == s.pendingKeys.end()) s.pendingKeys.emplace(key);
    // A write waits behind the queue rather than for the lock: never more than one try per interval.
    if (!s.waitReported || std::chrono::steady_clock::now() >= s.nextRetry) Flush(s);
}

void Put(std::string_view key, PrefEntry e) {
    EnsureOpen();
    Store& s = store();
    auto it = s.values.find(key);
    if (it == s.values.end()) it = s.values.emplace(std::string(key), PrefEntry{}).first;
    e.key = it->first;
    it->second = std::move(e);
    Queue(key);
}

const PrefEntry* Find(std::string_view key, PrefType type) {
    EnsureOpen();
    Store& s = store();
    auto it = s.values.find(key);
    return it != s.values.end() && it->second.type == type ? &it->second : nullptr;
}

}  // namespace

fs::path PlayerPrefs::DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return fs::path(xdg) / "cockpit-rush";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
    }
    return fs::path(home && *home ? home : ".") / ".local" / "share" / "cockpit-rush";
}

bool PlayerPrefs::Open(fs::path dir) {
    Close();
    Store& s = store();
    s.opened = true;
    s.dir = dir;
    std::error_code ec;
    // The data folder: an older install's saves (0644 in a 0755 folder) become the owner's alone here.
    MakePrivateFolder(dir, ec, true);
    if (ec) {
        PLOG_ERROR("data", "preferences: cannot create the folder "
                               << dir.string() << " (" << ec.message()
                               << "); keeping preferences in memory only");
        s.memory = true;
        return false;
    }
    fs::path file = dir / kFileName;
    OpenError err;
    if (OpenFile(s, file, err)) {
        s.file = file;
        return true;
    }
    if (!IsDamage(err.code)) {
        // Not the file's fault: leave it exactly as it is, play on what it holds, try again next time.
        size_t n = ReadWhatCan(file, s.values);
        s.memory = true;
        PLOG_ERROR("data", "preferences: " << file.string() << " cannot be used now (" << err.why
                                           << "); left untouched, its " << n
                                           << " values are kept in memory only and the file is tried again "
                                              "at the next start");
        return false;
    }
    // Damaged: keep it for inspection, start on defaults with a new file.
    fs::path aside = AsideName(file);
    fs::rename(file, aside, ec);
    if (ec) {
        PLOG_ERROR("data", "preferences: " << file.string() << " is damaged (" << err.why
                                           << ") and cannot be moved aside (" << ec.message()
                                           << "); keeping preferences in memory only");
        s.memory = true;
        return false;
    }
    // The journal files belong to the damaged file.
    std::error_code ignore;
    fs::rename(file.string() + "-wal", aside.string() + "-wal", ignore);
    fs::remove(file.string() + "-shm", ignore);
    OpenError err2;
    if (OpenFile(s, file, err2)) {
        s.file = file;
        PLOG_ERROR("data", "preferences: " << file.string() << " was damaged (" << err.why
                                           << "); moved aside to " << aside.string()
                                           << ", starting on defaults");
        return true;
    }
    PLOG_ERROR("data", "preferences: " << file.string() << " was damaged (" << err.why << "; moved aside to "
                                       << aside.string() << ") and a new one cannot be made (" << err2.why
                                       << "); keeping preferences in memory only");
    s.memory = true;
    return false;
}

void PlayerPrefs::Close() {
    Store& s = store();
    if (s.db && s.pending() > 0) {
        // The last chance for writes still waiting on a lock: a bounded wait, then one line if they are lost.
        sqlite3_busy_timeout(s.db, kCloseWaitMs);
        size_t waiting = s.pending();
        if (!Flush(s))
            PLOG_ERROR("data", "preferences: " << waiting << " writes could not reach " << s.file.string()
                                               << " before closing and are lost");
    }
    s.CloseDb();
    s.opened = false;
    s.memory = false;
    s.file.clear();
    s.values.clear();
    s.pendingWipe = false;
    s.pendingKeys.clear();
    s.waitReported = false;
    s.clampReported.clear();
}

void PlayerPrefs::SetDataDir(fs::path dir) {
    Store& s = store();
    bool reopen = s.opened && dir != s.dir;
    s.dir = std::move(dir);
    if (reopen) Open(s.dir);
}

fs::path PlayerPrefs::dataDir() {
    const Store& s = store();
    return s.dir.empty() ? DefaultDataDir() : s.dir;
}

fs::path PlayerPrefs::filePath() {
    return store().file;
}
bool PlayerPrefs::inMemory() {
    return store().memory;
}
size_t PlayerPrefs::pendingWrites() {
    return store().pending();
}

void PlayerPrefs::Poll() {
    Store& s = store();
    if (s.db && s.pending() > 0 && std::chrono::steady_clock::now() >= s.nextRetry) Flush(s);
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    const PrefEntry* e = Find(key, PrefType::Int);
    if (!e) return defaultValue;
    int v = int(std::clamp<std::int64_t>(e->intValue, INT_MIN, INT_MAX));
    if (v != e->intValue && store().clampReported.emplace(key).second)
        PLOG_WARN("data", "preferences: '" << key << "' holds " << e->intValue
                                           << ", beyond the range of an int; it reads as " << v);
    return v;
}

std::int64_t PlayerPrefs::GetInt64(std::string_view key, std::int64_t defaultValue) {
    const PrefEntry* e = Find(key, PrefType::Int);
    return e ? e->intValue : defaultValue;
}

void PlayerPrefs::SetInt64(std::string_view key, std::int64_t value) {
    PrefEntry e;
    e.type = PrefType::Int;
    e.intValue = value;
    Put(key, std::move(e));
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
    PrefEntry e;
    e.type = PrefType::Int;
    e.intValue = value;
    Put(key, std::move(e));
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    const PrefEntry* e = Find(key, PrefType::Float);
    return e ? e->floatValue : defaultValue;
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
    PrefEntry e;
    e.type = PrefType::Float;
    e.floatValue = value;
    Put(key, std::move(e));
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    const PrefEntry* e = Find(key, PrefType::String);
    return e ? e->stringValue : std::string(defaultValue);
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    PrefEntry e;
    e.type = PrefType::String;
    e.stringValue = std::string(value);
    Put(key, std::move(e));
}

bool PlayerPrefs::HasKey(std::string_view key) {
    EnsureOpen();
    const Store& s = store();
    return s.values.find(key) != s.values.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    EnsureOpen();
    Store& s = store();
    auto it = s.values.find(key);
    if (it == s.values.end()) return;
    s.values.erase(it);
    Queue(key);
}

void PlayerPrefs::DeleteAll() {
    EnsureOpen();
    Store& s = store();
    s.values.clear();
    s.pendingKeys.clear();
    if (!s.db) return;
    s.pendingWipe = true;
    if (!s.waitReported || std::chrono::steady_clock::now() >= s.nextRetry) Flush(s);
}

void PlayerPrefs::Save() {
    EnsureOpen();
    Store& s = store();
    Flush(s);
    s.checkpointer.Request();
}

std::vector<PrefEntry> PlayerPrefs::Entries() {
    EnsureOpen();
    std::vector<PrefEntry> out;
    for (const auto& [key, e] : store().values) out.push_back(e);
    return out;
}

Json PlayerPrefs::ToJson() {
    Json out = Json::object();
    for (const PrefEntry& e : Entries()) {
        Json& j = out[e.key];
        switch (e.type) {
            case PrefType::Int:
                j = {{"type", "int"}, {"value", e.intValue}};
                break;
            case PrefType::Float:
                j = {{"type", "float"}, {"value", detail::FloatForJson(e.floatValue)}};
                break;
            case PrefType::String:
                j = {{"type", "string"}, {"value", e.stringValue}};
                break;
        }
    }
    return out;
}

}  // namespace platform
