#pragma once
// Outbox: records waiting to be delivered to a server, kept in an SQLite file so that they survive a crash
// or a launch without a connection. First in, first out, bounded: past `capacity` the oldest record is
// dropped with one log line. Each record carries its own key, so a receiver can drop a repeated delivery.
//
//   Outbox box("analytics-outbox", 200);
//   box.Open(dataDir);                  // <dataDir>/analytics-outbox.db; memory only when it cannot open
//   box.Push(sessionKey, url, json);    // before sending: a send that never completes is not lost
//   for (auto& r : box.Oldest(8)) ...   // re-send, then Remove(r.id) once the server has answered
//
// A record pushed again under the same key replaces nothing: the first copy stays. Main thread only.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct sqlite3;

namespace platform {

class Outbox {
  public:
    struct Record {
        std::int64_t id = 0;
        std::string key, url, body;
    };

    Outbox(std::string name, std::size_t capacity);
    ~Outbox();
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;

    // False when the file could not be used, or `dir` is empty: the outbox then lives in memory for this run.
    bool Open(const std::filesystem::path& dir);
    void Close();

    // Adds a record; returns how many old records were dropped to keep the bound.
    int Push(const std::string& key, const std::string& url, const std::string& body);
    // Up to `n` records, oldest first.
    std::vector<Record> Oldest(std::size_t n);
    void Remove(std::int64_t id);
    void Clear();
    std::size_t size();
    std::size_t capacity() const { return _capacity; }

  private:
    bool Exec(const char* sql);
    void OpenMemory();
    std::string _name;
    std::size_t _capacity;
    sqlite3* _db = nullptr;
};

}  // namespace platform
