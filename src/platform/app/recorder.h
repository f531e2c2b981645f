#pragma once
// Recorder: writes a session's inputs as a script that --script replays: what it starts from (version,
// seed, screen, preferences, the map and prefab files' hashes), then every input with its frame, each
// frame time that changed, and a checkpoint of the game every second.
//
//   Recorder r;
//   r.Open("session.txt", error);     // false with one clear sentence
//   r.Line("version 0.2.0");          // header lines first
//   r.Event(frame, "down 600 900 -1");
//   r.Close();                        // also at destruction
#include <cstdio>
#include <map>
#include <string>

namespace platform {

class Recorder {
  public:
    Recorder() = default;
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    bool Open(const std::string& path, std::string& error);
    bool isOpen() const { return _file != nullptr; }
    void Line(const std::string& text);
    void Event(int frame, const std::string& text);
    void Close();

  private:
    std::FILE* _file = nullptr;
    std::string _path;
    bool _failed = false;
};

// The content hash of every map and prefab file the game would load (the first root that has a path
// wins), keyed by its resource path: "Maps/Map0.json" -> "5f0c...".
std::map<std::string, std::string> HashContentFiles();

}  // namespace platform
