#pragma once
// Outbox: records waiting to be delivered to a server, kept in an SQLite file so that they survive a crash
// or a launch without a connection. First in, first out, bounded: past `capacity` the oldest record is
// dropped with one log line. Each record carries its own key, so a receiver can drop a repeated delivery.
//
//   Outbox box("analytics-outbox", 200);
//   box.Open(dataDir);                  // <dataDir>/analytics-outbox.db
//   box.Push(sessionKey, url, json);    // before sending: a send that never completes is not lost
//   for (auto& r : box.Oldest(8)) ...   // re-send, then Remove(r.id) once the server has answered
//   box.Retry();                        // now and then: records held in memory go to the file
//
// It never loses a record it was handed. A damaged file, or one of another shape, is moved aside as
// <name>.db.damaged-<unix time> with one line and a new one is made. A record the file cannot take now (a
// lock held by another process, a full disk, a file that cannot be opened) is held in memory, listed by
// Oldest like the others, and written to the file by a later Push or Retry; only a quit with it still
// held loses it (one line). A record pushed again under the same key replaces nothing: the first copy
// stays. Main thread only.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace platform {

// The database connection under a name of ours (SQLite's own handle, cast in outbox.cpp alone).
struct OutboxDb;

class Outbox {
  public:
    struct Record {
        std::int64_t id = 0;  // negative while the record is held in memory
        std::string key, url, body;
    };

    Outbox(std::string name, std::size_t capacity);
    ~Outbox();
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;

    // False when the file cannot be used now, or `dir` is empty: records are held in memory until it can
    // (with an empty `dir`, for the whole run).
    bool Open(const std::filesystem::path& dir);
    void Close();
    // Closes every outbox there is, as their owners' teardown would: for a process that ends without one.
    static void CloseAll();

    // Adds a record; returns how many old records were dropped to keep the bound.
    int Push(const std::string& key, const std::string& url, const std::string& body);
    // Up to `n` records, oldest first: those in the file, then those held in memory.
    std::vector<Record> Oldest(std::size_t n);
    void Remove(std::int64_t id);
    void Clear();
    std::size_t size();
    std::size_t capacity() const { return _capacity; }
    // Records held in memory, waiting for the file.
    std::size_t held() const { return _held.size(); }
    // Opens the file again if it could not be, moves held records into it and deletes delivered ones it
    // still holds. For a caller to do now and then while `waiting`.
    void Retry();
    bool waiting() const { return (!_db && !_file.empty()) || !_held.empty() || !_unremoved.empty(); }

  private:
    bool OpenFile();
    bool SetAside(const std::string& why);
    bool Insert(const std::string& key, const std::string& url, const std::string& body, int& rc);
    void Store(const std::string& key, const std::string& url, const std::string& body);
    void CloseDb();
    std::size_t FileCount();

    std::string _name;
    std::size_t _capacity;
    std::filesystem::path _dir, _file;           // _file empty: memory only, for the whole run
    OutboxDb* _db = nullptr;                     // null while the file cannot be used
    std::deque<Record> _held;                    // records the file would not take yet
    std::set<std::int64_t> _unremoved;           // delivered, but still in the file (a lock, a full disk)
    std::map<std::int64_t, std::string> _moved;  // held records since written to the file: id -> key
    std::int64_t _nextHeld = -1;
    bool _heldReported = false;         // one line for a spell of records the file would not take
    bool _unavailableReported = false;  // one line for a spell of a file that cannot be opened
};

}  // namespace platform
