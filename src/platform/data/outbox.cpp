#include "platform/data/outbox.h"

#include <sqlite3.h>

#include <system_error>

#include "platform/core/log.h"
#include "platform/data/savefiles.h"

namespace platform {
namespace {

struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Statement() { sqlite3_finalize(s); }
    explicit operator bool() const { return s != nullptr; }
};

const char* kSchema =
    "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
    "CREATE TABLE IF NOT EXISTS outbox(id INTEGER PRIMARY KEY AUTOINCREMENT, key TEXT NOT NULL UNIQUE,"
    " url TEXT NOT NULL, body TEXT NOT NULL)";

}  // namespace

Outbox::Outbox(std::string name, std::size_t capacity) : _name(std::move(name)), _capacity(capacity) {}

Outbox::~Outbox() {
    Close();
}

bool Outbox::Exec(const char* sql) {
    return _db && sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool Outbox::Open(const std::filesystem::path& dir) {
    if (dir.empty()) {
        OpenMemory();
        return false;
    }
    Close();
    std::error_code ec;
    MakePrivateFolder(dir, ec);
    std::filesystem::path file = dir / (_name + ".db");
    MakePrivateFile(file, true);
    if (sqlite3_open_v2(file.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
        SQLITE_OK) {
        // Never wait on a lock held elsewhere: a frame must not stall for the outbox.
        sqlite3_busy_timeout(_db, 0);
        // The emptied log file is kept at close: no unlink at quit, no new file (and its syncs) at start.
        int persistWal = 1;
        sqlite3_file_control(_db, "main", SQLITE_FCNTL_PERSIST_WAL, &persistWal);
        if (Exec(kSchema)) return true;
    }
    PLOG_WARN("data", "outbox " << file.string() << " cannot be used ("
                                << (_db ? sqlite3_errmsg(_db) : "no connection")
                                << "); records are kept in memory for this run");
    OpenMemory();
    return false;
}

void Outbox::OpenMemory() {
    Close();
    sqlite3_open_v2(":memory:", &_db, SQLITE_OPEN_READWRITE, nullptr);
    Exec(kSchema);
}

void Outbox::Close() {
    if (_db) sqlite3_close_v2(_db);
    _db = nullptr;
}

int Outbox::Push(const std::string& key, const std::string& url, const std::string& body) {
    if (!_db) OpenMemory();
    {
        Statement ins(_db, "INSERT OR IGNORE INTO outbox(key, url, body) VALUES(?1, ?2, ?3)");
        if (!ins) return 0;
        sqlite3_bind_text(ins.s, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins.s, 2, url.data(), int(url.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins.s, 3, body.data(), int(body.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(ins.s) != SQLITE_DONE)
            PLOG_WARN("data",
                      "outbox " << _name << ": a record could not be kept (" << sqlite3_errmsg(_db) << ")");
    }
    std::size_t n = size();
    if (n <= _capacity) return 0;
    int drop = int(n - _capacity);
    Statement del(_db, "DELETE FROM outbox WHERE id IN (SELECT id FROM outbox ORDER BY id LIMIT ?1)");
    if (!del) return 0;
    sqlite3_bind_int(del.s, 1, drop);
    sqlite3_step(del.s);
    PLOG_WARN("data", "outbox " << _name << " is full (" << _capacity << " records): dropped the " << drop
                                << " oldest");
    return drop;
}

std::vector<Outbox::Record> Outbox::Oldest(std::size_t n) {
    std::vector<Record> out;
    if (!_db) return out;
    Statement sel(_db, "SELECT id, key, url, body FROM outbox ORDER BY id LIMIT ?1");
    if (!sel) return out;
    sqlite3_bind_int64(sel.s, 1, sqlite3_int64(n));
    while (sqlite3_step(sel.s) == SQLITE_ROW) {
        auto text = [&](int col) {
            auto* p = reinterpret_cast<const char*>(sqlite3_column_text(sel.s, col));
            return std::string(p ? p : "", size_t(sqlite3_column_bytes(sel.s, col)));
        };
        out.push_back({sqlite3_column_int64(sel.s, 0), text(1), text(2), text(3)});
    }
    return out;
}

void Outbox::Remove(std::int64_t id) {
    if (!_db) return;
    Statement del(_db, "DELETE FROM outbox WHERE id = ?1");
    if (!del) return;
    sqlite3_bind_int64(del.s, 1, id);
    sqlite3_step(del.s);
}

void Outbox::Clear() {
    Exec("DELETE FROM outbox");
}

std::size_t Outbox::size() {
    if (!_db) return 0;
    Statement count(_db, "SELECT COUNT(*) FROM outbox");
    if (!count || sqlite3_step(count.s) != SQLITE_ROW) return 0;
    return std::size_t(sqlite3_column_int64(count.s, 0));
}

}  // namespace platform
