#include "platform/data/outbox.h"

#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <system_error>

#include "platform/core/log.h"
#include "platform/data/savefiles.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

sqlite3* Sql(OutboxDb* db) {
    return reinterpret_cast<sqlite3*>(db);
}
// Opens a connection into `db` (null when SQLite could not even allocate one).
int OpenConnection(const char* file, int flags, OutboxDb*& db) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file, &raw, flags, nullptr);
    db = reinterpret_cast<OutboxDb*>(raw);
    return rc;
}

// Owns a prepared statement for one scope. If the SQL does not compile, s stays null, which
// callers test before binding; finalizing null is harmless.
struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Statement() { sqlite3_finalize(s); }
    explicit operator bool() const { return s != nullptr; }
};

const char* kPragmas =
    "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA journal_size_limit=1048576";
const char* kTable =
    "CREATE TABLE IF NOT EXISTS outbox(id INTEGER PRIMARY KEY AUTOINCREMENT, key TEXT NOT NULL UNIQUE,"
    " url TEXT NOT NULL, body TEXT NOT NULL)";

bool IsDamage(int rc) {
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

std::string Why(sqlite3* db, int rc) {
    return db ? WriteFailure(sqlite3_system_errno(db), sqlite3_errmsg(db)) : sqlite3_errstr(rc);
}

// The table's columns, in order; empty when there is no such table.
std::vector<std::string> Columns(sqlite3* db) {
    std::vector<std::string> out;
    Statement st(db, "SELECT name FROM pragma_table_info('outbox')");
    while (st && sqlite3_step(st.s) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0)));
    return out;
}

}  // namespace

namespace {
std::vector<Outbox*>& Everyone() {
    static std::vector<Outbox*> all;
    return all;
}
}  // namespace

Outbox::Outbox(std::string name, std::size_t capacity) : _name(std::move(name)), _capacity(capacity) {
    Everyone().push_back(this);
}

Outbox::~Outbox() {
    Close();
    std::erase(Everyone(), this);
}

void Outbox::CloseAll() {
    for (Outbox* box : Everyone()) box->Close();
}

bool Outbox::Open(const fs::path& dir) {
    Close();
    _dir = dir;
    _file.clear();
    if (dir.empty()) return false;
    std::error_code ec;
    MakePrivateFolder(dir, ec);
    _file = dir / (_name + ".db");
    return OpenFile();
}

void Outbox::CloseDb() {
    if (_db) sqlite3_close_v2(Sql(_db));
    _db = nullptr;
}

void Outbox::Close() {
    if (!_held.empty())
        PLOG_ERROR("data", "outbox " << _name << ": " << _held.size()
                                     << " records could be neither written to its file nor delivered; they "
                                        "are lost");
    _held.clear();
    _unremoved.clear();
    CloseDb();
}

// Opens the file: only a file SQLite calls damaged, or one whose table has another shape, is set aside
// (a new one is made); anything else (a lock, a full disk, no permission) leaves it as it is for a later
// try.
bool Outbox::OpenFile() {
    if (_file.empty()) return false;
    CloseDb();
    for (int attempt = 0; attempt < 2; ++attempt) {
        MakePrivateFile(_file, true);
        int rc = OpenConnection(_file.c_str(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, _db);
        std::string why;
        bool damaged = false;
        if (rc == SQLITE_OK) {
            // Never wait on a lock held elsewhere: a frame must not stall for the outbox.
            sqlite3_busy_timeout(Sql(_db), 0);
            // The emptied log file is kept at close: no unlink at quit, no new file (and its syncs) at start.
            int persistWal = 1;
            sqlite3_file_control(Sql(_db), "main", SQLITE_FCNTL_PERSIST_WAL, &persistWal);
            rc = sqlite3_exec(Sql(_db), kPragmas, nullptr, nullptr, nullptr);
        }
        if (rc == SQLITE_OK) {
            std::string check;
            rc = sqlite3_exec(
                Sql(_db), "PRAGMA quick_check",
                [](void* out, int, char** v, char**) {
                    auto* s = static_cast<std::string*>(out);
                    if (s->empty() && v[0]) *s = v[0];
                    return 0;
                },
                &check, nullptr);
            if (rc == SQLITE_OK && check != "ok") {
                damaged = true;
                why = "integrity check: " + check;
            }
        }
        if (rc == SQLITE_OK && !damaged) {
            std::vector<std::string> columns = Columns(Sql(_db));
            if (!columns.empty() && columns != std::vector<std::string>{"id", "key", "url", "body"}) {
                damaged = true;
                why = "its table is not an outbox's";
            } else {
                rc = sqlite3_exec(Sql(_db), kTable, nullptr, nullptr, nullptr);
            }
        }
        if (rc == SQLITE_OK && !damaged) {
            if (_unavailableReported) PLOG_INFO("data", "outbox " << _file.string() << " can be used again");
            _unavailableReported = false;
            return true;
        }
        if (!damaged && IsDamage(rc)) {
            damaged = true;
            why = Why(Sql(_db), rc);
        }
        if (!damaged) {
            if (!_unavailableReported)
                PLOG_WARN("data", "outbox " << _file.string() << " cannot be used now (" << Why(Sql(_db), rc)
                                            << "); records are held in memory and written when it can be");
            _unavailableReported = true;
            CloseDb();
            return false;
        }
        if (!SetAside(why)) break;
    }
    CloseDb();
    return false;
}

bool Outbox::SetAside(const std::string& why) {
    CloseDb();
    std::string base = _file.string() + ".damaged-" + std::to_string(std::time(nullptr));
    fs::path aside = base;
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec); ++n) aside = base + "-" + std::to_string(n);
    fs::rename(_file, aside, ec);
    if (ec) {
        // Tried again every second while it lasts: said once.
        if (!_unavailableReported)
            PLOG_ERROR("data", "outbox " << _file.string() << " is damaged (" << why
                                         << ") and cannot be moved aside (" << ec.message()
                                         << "); records are held in memory");
        _unavailableReported = true;
        return false;
    }
    // The journal files belong to the damaged file.
    std::error_code ignore;
    fs::rename(_file.string() + "-wal", aside.string() + "-wal", ignore);
    fs::remove(_file.string() + "-shm", ignore);
    PLOG_WARN("data", "outbox " << _file.string() << " was damaged (" << why << "); moved aside to "
                                << aside.string() << ", a new one is made");
    return true;
}

bool Outbox::Insert(const std::string& key, const std::string& url, const std::string& body, int& rc) {
    Statement ins(Sql(_db), "INSERT OR IGNORE INTO outbox(key, url, body) VALUES(?1, ?2, ?3)");
    if (!ins) {
        rc = sqlite3_errcode(Sql(_db));
        return false;
    }
    sqlite3_bind_text(ins.s, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(ins.s, 2, url.data(), int(url.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(ins.s, 3, body.data(), int(body.size()), SQLITE_TRANSIENT);
    rc = sqlite3_step(ins.s);
    return rc == SQLITE_DONE;
}

// Writes the record to the file, or holds it: never lost while the process runs.
void Outbox::Store(const std::string& key, const std::string& url, const std::string& body) {
    int rc = SQLITE_CANTOPEN;
    if (_db && Insert(key, url, body, rc)) return;
    if (_db && IsDamage(rc)) {
        // Damage found while writing: the file is set aside and a new one takes the record.
        if (SetAside(Why(Sql(_db), rc)) && OpenFile() && Insert(key, url, body, rc)) return;
    }
    if (std::any_of(_held.begin(), _held.end(), [&](const Record& r) { return r.key == key; })) return;
    // A file that cannot be opened said so already; this is for a file that opened and refused a write.
    if (_db && !_heldReported) {
        PLOG_WARN("data", "outbox " << _name << ": a record cannot be written now ("
                                    << (_db ? Why(Sql(_db), rc) : "the file cannot be used")
                                    << "); it is held in memory and sent all the same");
        _heldReported = true;
    }
    _held.push_back({_nextHeld--, key, url, body});
}

int Outbox::Push(const std::string& key, const std::string& url, const std::string& body) {
    Retry();
    Store(key, url, body);
    std::size_t n = size();
    if (n <= _capacity) return 0;
    int drop = int(n - _capacity);
    // The oldest go first: those in the file, then those held.
    int dropped = 0;
    for (const Record& r : Oldest(std::size_t(drop))) {
        Remove(r.id);
        ++dropped;
    }
    PLOG_WARN("data", "outbox " << _name << " is full (" << _capacity << " records): dropped the " << dropped
                                << " oldest");
    return dropped;
}

void Outbox::Retry() {
    if (!_db && !_file.empty()) OpenFile();
    if (!_db) return;
    while (!_held.empty()) {
        int rc = SQLITE_OK;
        const Record& r = _held.front();
        if (!Insert(r.key, r.url, r.body, rc)) return;
        _moved[r.id] = r.key;  // a post of it may be on its way: its answer still removes it
        _held.pop_front();
    }
    if (_heldReported)
        PLOG_INFO("data", "outbox " << _name << ": the records held in memory are in its file now");
    _heldReported = false;
    for (auto it = _unremoved.begin(); it != _unremoved.end();) {
        Statement del(Sql(_db), "DELETE FROM outbox WHERE id = ?1");
        if (!del) return;
        sqlite3_bind_int64(del.s, 1, *it);
        if (sqlite3_step(del.s) != SQLITE_DONE) return;
        it = _unremoved.erase(it);
    }
}

std::vector<Outbox::Record> Outbox::Oldest(std::size_t n) {
    std::vector<Record> out;
    if (_db) {
        Statement sel(Sql(_db), "SELECT id, key, url, body FROM outbox ORDER BY id LIMIT ?1");
        if (sel) {
            sqlite3_bind_int64(sel.s, 1, sqlite3_int64(n + _unremoved.size()));
            while (out.size() < n && sqlite3_step(sel.s) == SQLITE_ROW) {
                auto text = [&](int col) {
                    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(sel.s, col));
                    return std::string(p ? p : "", size_t(sqlite3_column_bytes(sel.s, col)));
                };
                std::int64_t id = sqlite3_column_int64(sel.s, 0);
                if (_unremoved.count(id)) continue;  // delivered; its deletion waits for the file
                out.push_back({id, text(1), text(2), text(3)});
            }
        }
    }
    for (auto it = _held.begin(); out.size() < n && it != _held.end(); ++it) out.push_back(*it);
    return out;
}

void Outbox::Remove(std::int64_t id) {
    if (id < 0) {
        std::erase_if(_held, [id](const Record& r) { return r.id == id; });
        auto moved = _moved.find(id);
        if (moved == _moved.end() || !_db) return;
        // Written to the file while its post was on its way: removed there by its key.
        Statement del(Sql(_db), "DELETE FROM outbox WHERE key = ?1");
        if (del) {
            sqlite3_bind_text(del.s, 1, moved->second.data(), int(moved->second.size()), SQLITE_TRANSIENT);
            sqlite3_step(del.s);
        }
        _moved.erase(moved);
        return;
    }
    if (!_db) {
        _unremoved.insert(id);
        return;
    }
    Statement del(Sql(_db), "DELETE FROM outbox WHERE id = ?1");
    if (del) {
        sqlite3_bind_int64(del.s, 1, id);
        if (sqlite3_step(del.s) == SQLITE_DONE) return;
    }
    // Locked or full now: forgotten here at once, deleted from the file at a later try.
    _unremoved.insert(id);
}

void Outbox::Clear() {
    _held.clear();
    if (_db && sqlite3_exec(Sql(_db), "DELETE FROM outbox", nullptr, nullptr, nullptr) == SQLITE_OK) {
        _unremoved.clear();
        return;
    }
    for (const Record& r : Oldest(_capacity * 2)) _unremoved.insert(r.id);
}

std::size_t Outbox::FileCount() {
    if (!_db) return 0;
    Statement count(Sql(_db), "SELECT COUNT(*) FROM outbox");
    if (!count || sqlite3_step(count.s) != SQLITE_ROW) return 0;
    auto n = std::size_t(sqlite3_column_int64(count.s, 0));
    return n > _unremoved.size() ? n - _unremoved.size() : 0;
}

std::size_t Outbox::size() {
    return FileCount() + _held.size();
}

}  // namespace platform
