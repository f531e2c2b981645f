#pragma once
// PlayerPrefs: the persistent preferences store: int, float and string values by key, written to disk at
// once (SQLite in WAL mode, one statement per write), kept through a crash of the process.
//
//   PlayerPrefs::SetInt("LEVEL1", 4);
//   int level = PlayerPrefs::GetInt("LEVEL1", 1);
//   PlayerPrefs::SetDataDir(dir);   // the app's --data-dir, before the first use
//
// Values are typed: a key holds one kind at a time, the last one written. Reading a key as another kind
// than it holds (GetFloat of an int key, GetInt of a string key...) returns the default, as for an absent
// key; HasKey is true for a key of any kind.
//
// The file is prefs.db in the data folder: $XDG_DATA_HOME/cockpit-rush/, else ~/.local/share/cockpit-rush/,
// unless SetDataDir or Open names another. It opens on first use and its values are read into memory.
// Only a file SQLite reports as damaged (not a database, corrupt, a failed integrity check) is moved aside
// as prefs.db.damaged-<unix time>, with one log line, and the store starts on defaults. A file that cannot
// be used for another reason (a full disk, no permission, a lock, a folder in the way of its log) is left
// untouched: the store plays on what can be read of it, in memory for this run, says so in one line and
// tries the file again at the next start. The store never refuses to start.
//
// A write never waits: when the file is locked by another process or the disk is full, writes queue in
// memory (reads see them at once) and are retried by Poll, once a frame, and by later writes; none is lost
// once the lock goes. The write-ahead log is checkpointed by a thread of the store's own. Main thread only.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/json_fwd.h"

namespace platform {

enum class PrefType { Int, Float, String };

struct PrefEntry {
    std::string key;
    PrefType type = PrefType::Int;
    std::int64_t intValue = 0;  // 64-bit on disk and here; GetInt reads it clamped to an int
    float floatValue = 0;
    std::string stringValue;
};

class PlayerPrefs {
  public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    // The same kind of value, all 64 bits of it (times in Unix seconds); an int written by SetInt reads as
    // it is. GetInt of a value beyond an int's range reads clamped, with one warning per key.
    static std::int64_t GetInt64(std::string_view key, std::int64_t defaultValue = 0);
    static void SetInt64(std::string_view key, std::int64_t value);
    static float GetFloat(std::string_view key, float defaultValue = 0.f);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Writes already reach the file at once; Save retries queued ones and has the log checkpointed into
    // the file (in the background) so that it holds through a power loss.
    static void Save();
    // Retries queued writes without blocking; the app calls it once a frame.
    static void Poll();
    // Writes waiting for the file (a lock, a full disk); 0 when everything written is in the file.
    static size_t pendingWrites();

    // Every key with its kind and value, ordered by key (the state dump).
    static std::vector<PrefEntry> Entries();
    // The same as JSON: {"LEVEL1": {"type": "int", "value": 4}, ...}.
    static Json ToJson();

    // The folder of prefs.db; a store already open elsewhere is closed and reopened there.
    static void SetDataDir(std::filesystem::path dir);
    static std::filesystem::path DefaultDataDir();
    // The data folder in use (the one opened or set, else the default); other files of the app live there.
    static std::filesystem::path dataDir();
    // Opens prefs.db in `dir` now (creating the folder). False when the store fell back to memory.
    static bool Open(std::filesystem::path dir);
    static void Close();
    // The file in use; empty while the store is in memory or closed.
    static std::filesystem::path filePath();
    static bool inMemory();
};

}  // namespace platform
