#pragma once
// A replayable input script: timed pointer, key, click and application events, one per line.
//
//   at 1.5 tap 624 1344          # seconds of the app's clock
//   on Playing +2 click bBomb    # two seconds after the game enters Playing
//   frame 120 down 600 900 -1    # at the start of frame 120, pointer -1 (a recorded session)
//
// A recorded session (--record) also carries what its replay must start from and check:
//   version 0.2.0 / seed 7 / screen 540 1170 / pref KEY=int:3 / asset Maps/Map0.json 5f0c...
//   frame 60 check Playing level 1 ...   # the game's checkpoint after frame 60
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ScriptEvent {
    enum class Kind {
        Down,
        Move,
        Up,
        Cancel,
        Tap,
        Click,
        Key,
        KeyDown,
        KeyUp,
        Type,
        Pause,
        Resume,
        Quit,
        Dump,
        FrameTime,  // the frame time from this frame on (x)
        Screen,     // the screen's size in pixels from this frame on (x, y)
        Check       // the game's checkpoint text after this frame (arg)
    };
    Kind kind = Kind::Quit;
    float x = 0, y = 0;          // reference frame 1248 x 2688, y up
    std::string arg;             // control name, key name or dump file
    std::optional<int> pointer;  // the pointer's id (a recorded session's fingers and mouse)
};

struct ScriptLine {
    int lineNumber = 0;
    bool onState = false;  // "on STATE [+S] EVENT" instead of "at T EVENT"
    std::string state;     // for onState
    float seconds = 0;     // T, or the +S offset
    int frame = -1;        // "frame N EVENT": at the start of frame N (0 is the first)
    ScriptEvent event;
};

// A plain decimal number ("12", "-0.5", "1e3"): false for anything else, hex, "inf" and "nan" included.
bool ParseDecimal(std::string_view text, double& out);
// What a recorded session starts from, and what it was recorded with.
struct ScriptHeader {
    std::string version;
    std::optional<uint64_t> seed;
    std::optional<std::pair<int, int>> screen;
    std::vector<std::string> prefs;             // KEY=int:V | KEY=float:V | KEY=string:V (escaped)
    std::map<std::string, std::string> assets;  // resource file -> content hash
};

// Parses a script text. On a malformed line returns nothing and sets `error` to one clear sentence.
// The lines of a recorded session's header go to `header` (ignored when it is null).
std::optional<std::vector<ScriptLine>> ParseScript(const std::string& text, std::string& error,
                                                   ScriptHeader* header = nullptr);

// A string preference's value on one script line: bytes outside printable ASCII, spaces, '%' and '#'
// as %XX.
std::string EscapeScriptText(std::string_view text);
std::string UnescapeScriptText(std::string_view text);

// Plays parsed lines against a clock and the game's state, calling `fire` for each due event.
class ScriptPlayer {
  public:
    explicit ScriptPlayer(std::vector<ScriptLine> lines);
    // now: seconds since start (unscaled); state: the game's current state name, empty when none;
    // frame: the frame about to run. Checkpoints are never fired: see CheckAt.
    void Tick(float now, const std::string& state, int frame,
              const std::function<void(const ScriptEvent&)>& fire);
    bool finished() const;
    // The recorded checkpoint after `frame`, if there is one.
    const std::string* CheckAt(int frame) const;
    bool hasFrameLines() const;

  private:
    struct Pending {
        float at;
        ScriptEvent event;
    };
    std::vector<ScriptLine> _lines;     // timed and state lines
    std::vector<ScriptEvent> _byFrame;  // a recorded session's events, in frame order
    std::vector<int> _frameOf;          // the frame of each of _byFrame
    size_t _nextByFrame = 0;
    std::map<int, std::string> _checks;  // frame -> the checkpoint after it
    std::vector<bool> _done;
    std::vector<Pending> _pending;
    std::string _lastState;
};

}  // namespace platform
