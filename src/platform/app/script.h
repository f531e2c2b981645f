#pragma once
// A replayable input script: timed pointer, key, click and application events, one per line.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ScriptEvent {
    enum class Kind { Down, Move, Up, Tap, Click, Key, Type, Pause, Resume, Quit, Dump };
    Kind kind = Kind::Quit;
    float x = 0, y = 0;  // reference frame 1248 x 2688, y up
    std::string arg;     // control name, key name or dump file
};

struct ScriptLine {
    int lineNumber = 0;
    bool onState = false;  // "on STATE [+S] EVENT" instead of "at T EVENT"
    std::string state;     // for onState
    float seconds = 0;     // T, or the +S offset
    ScriptEvent event;
};

// A plain decimal number ("12", "-0.5", "1e3"): false for anything else, hex, "inf" and "nan" included.
bool ParseDecimal(std::string_view text, double& out);

// Parses a script text. On a malformed line returns nothing and sets `error` to one clear sentence.
std::optional<std::vector<ScriptLine>> ParseScript(const std::string& text, std::string& error);

// Plays parsed lines against a clock and the game's state, calling `fire` for each due event.
class ScriptPlayer {
  public:
    explicit ScriptPlayer(std::vector<ScriptLine> lines) : _lines(std::move(lines)) {}
    // now: seconds since start (unscaled); state: the game's current state name, empty when none.
    void Tick(float now, const std::string& state, const std::function<void(const ScriptEvent&)>& fire);
    bool finished() const;

  private:
    struct Pending {
        float at;
        ScriptEvent event;
    };
    std::vector<ScriptLine> _lines;
    std::vector<bool> _done;
    std::vector<Pending> _pending;
    std::string _lastState;
};

}  // namespace platform
