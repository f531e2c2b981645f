#include "platform/data/playerprefs.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <system_error>

#include "platform/core/log.h"
#include "platform/data/codec.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

constexpr const char* kFileName = "prefs.db";

enum Stmt { kGet, kSet, kDelete, kDeleteAll, kList, kStmtCount };

const char* const kSql[kStmtCount] = {
    "SELECT type, value FROM prefs WHERE key = ?1",
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
    "DELETE FROM prefs WHERE key = ?1",
    "DELETE FROM prefs",
    "SELECT key, type, value FROM prefs ORDER BY key",
};

struct Store {
    sqlite3* db = nullptr;
    sqlite3_stmt* stmts[kStmtCount] = {};
    fs::path dir;   // the folder asked for (empty: the default)
    fs::path file;  // the file open, empty in memory
    bool opened = false;
    bool memory = false;
    bool writeFailureReported = false;

    ~Store() { CloseDb(); }

    void CloseDb() {
        for (auto*& s : stmts) {
            if (s) sqlite3_finalize(s);
            s = nullptr;
        }
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }
};

Store& store() {
    static Store s;
    return s;
}

// Schema, pragmas and statements on a fresh connection; false with `why` set when the file is unusable.
bool Prepare(Store& s, std::string& why, int& code) {
    auto fail = [&](int rc) {
        code = rc;
        why = sqlite3_errmsg(s.db);
        return false;
    };
    sqlite3_busy_timeout(s.db, 2000);
    sqlite3_extended_result_codes(s.db, 0);
    // synchronous is a property of the connection: set it on every open.
    const char* setup =
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";
    if (int rc = sqlite3_exec(s.db, setup, nullptr, nullptr, nullptr); rc != SQLITE_OK) return fail(rc);
    // A file whose header reads well can still hold broken pages.
    std::string check;
    int rc = sqlite3_exec(
        s.db, "PRAGMA quick_check",
        [](void* out, int, char** v, char**) {
            if (static_cast<std::string*>(out)->empty() && v[0]) *static_cast<std::string*>(out) = v[0];
            return 0;
        },
        &check, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    if (check != "ok") {
        code = SQLITE_CORRUPT;
        why = "integrity check: " + check;
        return false;
    }
    for (int i = 0; i < kStmtCount; ++i)
        if (int prc = sqlite3_prepare_v3(s.db, kSql[i], -1, SQLITE_PREPARE_PERSISTENT, &s.stmts[i], nullptr);
            prc != SQLITE_OK)
            return fail(prc);
    return true;
}

bool OpenAt(Store& s, const std::string& name, int flags, std::string& why, int& code) {
    int rc = sqlite3_open_v2(name.c_str(), &s.db, flags, nullptr);
    if (rc != SQLITE_OK) {
        code = rc;
        why = s.db ? sqlite3_errmsg(s.db) : sqlite3_errstr(rc);
        s.CloseDb();
        return false;
    }
    if (!Prepare(s, why, code)) {
        s.CloseDb();
        return false;
    }
    return true;
}

bool OpenMemory(Store& s) {
    std::string why;
    int code = 0;
    s.memory = true;
    s.file.clear();
    if (OpenAt(s, ":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, why, code)) return true;
    PLOG_ERROR("data",
               "preferences: even an in-memory store failed (" << why << "); values will not be kept");
    return false;
}

// Another process holding the file is no damage: leave the file alone.
bool IsBusy(int code) {
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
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

sqlite3_stmt* Begin(Stmt which) {
    EnsureOpen();
    Store& s = store();
    if (!s.db) return nullptr;
    sqlite3_stmt* st = s.stmts[which];
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return st;
}

void BindKey(sqlite3_stmt* st, std::string_view key) {
    // Keys are always parameters, never part of the SQL text.
    sqlite3_bind_text(st, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
}

void RunWrite(sqlite3_stmt* st, std::string_view key) {
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    Store& s = store();
    if (rc != SQLITE_DONE && !s.writeFailureReported) {
        s.writeFailureReported = true;
        PLOG_ERROR("data", "preferences: writing '" << key << "' failed (" << sqlite3_errmsg(s.db)
                                                    << "); later failures are not reported");
    }
}

void Write(std::string_view key, PrefType type, const auto& bindValue) {
    sqlite3_stmt* st = Begin(kSet);
    if (!st) return;
    BindKey(st, key);
    sqlite3_bind_int(st, 2, int(type));
    bindValue(st);
    RunWrite(st, key);
}

// Steps the lookup of `key`; true when it holds a value of `type` (the statement then sits on its row).
sqlite3_stmt* Lookup(std::string_view key, PrefType type) {
    sqlite3_stmt* st = Begin(kGet);
    if (!st) return nullptr;
    BindKey(st, key);
    if (sqlite3_step(st) != SQLITE_ROW || sqlite3_column_int(st, 0) != int(type)) {
        sqlite3_reset(st);
        return nullptr;
    }
    return st;
}

std::string ColumnText(sqlite3_stmt* st, int col) {
    const unsigned char* t = sqlite3_column_text(st, col);
    int n = sqlite3_column_bytes(st, col);
    return t ? std::string(reinterpret_cast<const char*>(t), size_t(n)) : std::string();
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
    Store& s = store();
    s.CloseDb();
    s.opened = true;
    s.memory = false;
    s.writeFailureReported = false;
    s.dir = dir;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        PLOG_ERROR("data", "preferences: cannot create the folder "
                               << dir.string() << " (" << ec.message()
                               << "); keeping preferences in memory only");
        OpenMemory(s);
        return false;
    }
    fs::path file = dir / kFileName;
    std::string why;
    int code = 0;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (OpenAt(s, file.string(), flags, why, code)) {
        s.file = file;
        return true;
    }
    if (IsBusy(code)) {
        PLOG_ERROR("data", "preferences: " << file.string() << " is locked by another process (" << why
                                           << "); keeping preferences in memory only");
        OpenMemory(s);
        return false;
    }
    // Damaged or unreadable: keep it for inspection, start on defaults with a new file.
    fs::path aside = AsideName(file);
    fs::rename(file, aside, ec);
    if (ec) {
        PLOG_ERROR("data", "preferences: " << file.string() << " is unusable (" << why
                                           << ") and cannot be moved aside (" << ec.message()
                                           << "); keeping preferences in memory only");
        OpenMemory(s);
        return false;
    }
    // The journal files belong to the damaged file.
    std::error_code ignore;
    fs::rename(file.string() + "-wal", aside.string() + "-wal", ignore);
    fs::remove(file.string() + "-shm", ignore);
    std::string why2;
    if (OpenAt(s, file.string(), flags, why2, code)) {
        s.file = file;
        PLOG_ERROR("data", "preferences: " << file.string() << " was damaged (" << why << "); moved aside to "
                                           << aside.string() << ", starting on defaults");
        return true;
    }
    PLOG_ERROR("data", "preferences: " << file.string() << " was damaged (" << why << "; moved aside to "
                                       << aside.string() << ") and a new one cannot be made (" << why2
                                       << "); keeping preferences in memory only");
    OpenMemory(s);
    return false;
}

void PlayerPrefs::Close() {
    Store& s = store();
    s.CloseDb();
    s.opened = false;
    s.memory = false;
    s.file.clear();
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

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    sqlite3_stmt* st = Lookup(key, PrefType::Int);
    if (!st) return defaultValue;
    int v = sqlite3_column_int(st, 1);
    sqlite3_reset(st);
    return v;
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
    Write(key, PrefType::Int, [&](sqlite3_stmt* st) { sqlite3_bind_int(st, 3, value); });
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    sqlite3_stmt* st = Lookup(key, PrefType::Float);
    if (!st) return defaultValue;
    float v = float(sqlite3_column_double(st, 1));
    sqlite3_reset(st);
    return v;
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
    Write(key, PrefType::Float, [&](sqlite3_stmt* st) { sqlite3_bind_double(st, 3, double(value)); });
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    sqlite3_stmt* st = Lookup(key, PrefType::String);
    if (!st) return std::string(defaultValue);
    std::string v = ColumnText(st, 1);
    sqlite3_reset(st);
    return v;
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    Write(key, PrefType::String, [&](sqlite3_stmt* st) {
        sqlite3_bind_text(st, 3, value.data(), int(value.size()), SQLITE_TRANSIENT);
    });
}

bool PlayerPrefs::HasKey(std::string_view key) {
    sqlite3_stmt* st = Begin(kGet);
    if (!st) return false;
    BindKey(st, key);
    bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_reset(st);
    return found;
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    sqlite3_stmt* st = Begin(kDelete);
    if (!st) return;
    BindKey(st, key);
    RunWrite(st, key);
}

void PlayerPrefs::DeleteAll() {
    if (sqlite3_stmt* st = Begin(kDeleteAll)) RunWrite(st, "(all keys)");
}

void PlayerPrefs::Save() {
    EnsureOpen();
    Store& s = store();
    if (s.db && !s.memory)
        sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

std::vector<PrefEntry> PlayerPrefs::Entries() {
    std::vector<PrefEntry> out;
    sqlite3_stmt* st = Begin(kList);
    if (!st) return out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        PrefEntry e;
        e.key = ColumnText(st, 0);
        int type = sqlite3_column_int(st, 1);
        if (type == int(PrefType::Float)) {
            e.type = PrefType::Float;
            e.floatValue = float(sqlite3_column_double(st, 2));
        } else if (type == int(PrefType::String)) {
            e.type = PrefType::String;
            e.stringValue = ColumnText(st, 2);
        } else {
            e.type = PrefType::Int;
            e.intValue = sqlite3_column_int(st, 2);
        }
        out.push_back(std::move(e));
    }
    sqlite3_reset(st);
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
