/*
 * Turns script text into events and fires them as the game runs. ParseScript splits the text into
 * words; ParseHeader takes the lines that describe a recorded session, and ParseEvent the part of
 * a line after its 'at', 'on' or 'frame' prefix. The first malformed line ends the parse with its
 * number in the error. ScriptPlayer then sorts the lines into timed, state and frame groups, and
 * Tick, called before each frame, fires what has come due. Checkpoints stay apart and are looked
 * up with CheckAt.
 */
#include "platform/app/script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace platform {

// The whole text must be one number: "12x" fails because the parse stops before its end. `out` is
// written only on success.
bool ParseDecimal(std::string_view text, double& out) {
    double v = 0;
#ifdef __EMSCRIPTEN__
    // Its C++ library has no floating-point from_chars; strtod reads the same numbers once the forms it
    // also takes (hex, "inf", "nan", leading blanks) are turned away.
    if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string_view::npos || text[0] == '+')
        return false;
    std::string copy(text);
    char* end = nullptr;
    v = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return false;
#else
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(text.data(), last, v, std::chars_format::general);
    if (ec != std::errc() || end != last) return false;
#endif
    // from_chars also reads "inf" and "nan", and strtod turns "1e999" into infinity, so both
    // builds need this test.
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
}

namespace {
// Plain decimal numbers only: no hex, and nothing that is not finite (a time of "inf" or "nan" would
// never come, and a position of "nan" spreads through every gesture).
bool ParseFloat(const std::string& s, float& out) {
    double v = 0;
    // One leading '+' is dropped here because ParseDecimal refuses it: "+2" gives 2, "++2" is
    // still refused.
    if (!ParseDecimal(std::string_view(s).substr(!s.empty() && s[0] == '+' ? 1 : 0), v)) return false;
    // A number can fit a double and not a float: "1e39" is finite above but infinite here.
    if (!std::isfinite(float(v))) return false;
    out = float(v);
    return true;
}

// Takes the whole word or fails, also on overflow; a leading '+' is refused. On "12x" it returns
// false but has already set `out` to 12, so callers must not use `out` after a failure.
bool ParseInt(const std::string& s, int& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// A header line of a recorded session; false with `why` set when it is one but malformed, false with
// `why` empty when the line is no header line.
bool ParseHeader(const std::vector<std::string>& w, ScriptHeader* header, std::string& why) {
    const std::string& k = w[0];
    ScriptHeader ignored;
    // Without a header to fill, the lines are still checked, so a malformed one is an error either
    // way. A repeated version, seed or screen replaces the earlier one, while prefs add up.
    ScriptHeader& h = header ? *header : ignored;
    if (k == "version") {
        if (w.size() != 2) return why = "'version' needs one word", false;
        h.version = w[1];
    } else if (k == "seed") {
        uint64_t seed = 0;
        auto [end, ec] = w.size() == 2 ? std::from_chars(w[1].data(), w[1].data() + w[1].size(), seed)
                                       : std::from_chars_result{nullptr, std::errc::invalid_argument};
        // When the word count is wrong, ec is already an error, so w[1] is not read.
        if (ec != std::errc() || end != w[1].data() + w[1].size())
            return why = "'seed' needs a number", false;
        h.seed = seed;
    } else if (k == "screen") {
        int width = 0, height = 0;
        if (w.size() != 3 || !ParseInt(w[1], width) || !ParseInt(w[2], height) || width <= 0 || height <= 0 ||
            width > 16384 || height > 16384)
            return why = "'screen' needs a width and a height in pixels", false;
        h.screen = {width, height};
    } else if (k == "pref") {
        if (w.size() != 2 || w[1].find('=') == std::string::npos)
            return why = "'pref' needs KEY=TYPE:V", false;
        // Kept escaped and with its type unchecked; only the '=' is sure to be there.
        h.prefs.push_back(w[1]);
    } else if (k == "asset") {
        if (w.size() != 3) return why = "'asset' needs a path and a hash", false;
        // The path was escaped to stay one word, so a file name with spaces or '#' comes back
        // whole here.
        h.assets[UnescapeScriptText(w[1])] = w[2];
    } else {
        return false;
    }
    return true;
}

// Reads the event that starts at word i. Each helper below checks the words after the name, then
// sets the kind and fields of `ev`, or sets `why` and returns false. `ev` may be partly filled
// after a failure.
bool ParseEvent(std::vector<std::string>& w, size_t i, ScriptEvent& ev, std::string& why) {
    if (i >= w.size()) {
        why = "an event is missing";
        return false;
    }
    const std::string& k = w[i];
    size_t rest = w.size() - i - 1;
    auto needXY = [&](ScriptEvent::Kind kind) {
        if (rest != 2 || !ParseFloat(w[i + 1], ev.x) || !ParseFloat(w[i + 2], ev.y)) {
            why = "'" + k + "' needs two numbers X Y";
            return false;
        }
        ev.kind = kind;
        return true;
    };
    // A pointer's event may name its pointer: X Y [ID].
    auto needXYId = [&](ScriptEvent::Kind kind) {
        int id = 0;
        // With three words after the name, the last must be an integer id. It is taken off both
        // `w` and `rest`, so needXY sees just X and Y: "down 600 900 -1" leaves 600 900 and
        // pointer -1. If it is no integer, `rest` stays 3 and needXY reports the error. `k` stays
        // valid because only the last word is removed.
        if (rest == 3 && ParseInt(w[i + 3], id)) {
            ev.pointer = id;
            w.pop_back();
            rest = 2;
        }
        return needXY(kind);
    };
    auto restOfLine = [&](ScriptEvent::Kind kind) {
        if (rest == 0) {
            why = "'" + k + "' needs a name";
            return false;
        }
        ev.kind = kind;
        // The line was split at blanks, so the words are joined again with single spaces; a run of
        // several blanks becomes one.
        for (size_t j = i + 1; j < w.size(); ++j) ev.arg += (j > i + 1 ? " " : "") + w[j];
        return true;
    };
    auto needArg = [&](ScriptEvent::Kind kind) {
        if (rest != 1) {
            why = "'" + k + "' needs exactly one word";
            return false;
        }
        ev.kind = kind;
        ev.arg = w[i + 1];
        return true;
    };
    auto none = [&](ScriptEvent::Kind kind) {
        if (rest != 0) {
            why = "'" + k + "' takes nothing after it";
            return false;
        }
        ev.kind = kind;
        return true;
    };
    if (k == "down") return needXYId(ScriptEvent::Kind::Down);
    if (k == "move") return needXYId(ScriptEvent::Kind::Move);
    if (k == "up") return needXYId(ScriptEvent::Kind::Up);
    if (k == "cancel") {
        int id = 0;
        if (rest != 1 || !ParseInt(w[i + 1], id)) {
            why = "'cancel' needs a pointer id";
            return false;
        }
        ev.kind = ScriptEvent::Kind::Cancel;
        ev.pointer = id;
        return true;
    }
    if (k == "keydown") return restOfLine(ScriptEvent::Kind::KeyDown);
    if (k == "keyup") return restOfLine(ScriptEvent::Kind::KeyUp);
    if (k == "check") return restOfLine(ScriptEvent::Kind::Check);
    if (k == "dt") {
        // Zero is refused and 1 is allowed.
        if (rest != 1 || !ParseFloat(w[i + 1], ev.x) || ev.x <= 0 || ev.x > 1) {
            why = "'dt' needs a frame time from 0 to 1 s";
            return false;
        }
        ev.kind = ScriptEvent::Kind::FrameTime;
        return true;
    }
    if (k == "screen") {
        int width = 0, height = 0;
        if (rest != 2 || !ParseInt(w[i + 1], width) || !ParseInt(w[i + 2], height) || width <= 0 ||
            height <= 0 || width > 16384 || height > 16384) {
            why = "'screen' needs a width and a height in pixels";
            return false;
        }
        ev.kind = ScriptEvent::Kind::Screen;
        ev.x = float(width);
        ev.y = float(height);
        return true;
    }
    if (k == "tap") return needXY(ScriptEvent::Kind::Tap);
    if (k == "click") return needArg(ScriptEvent::Kind::Click);
    if (k == "key") return needArg(ScriptEvent::Kind::Key);
    if (k == "dump") return needArg(ScriptEvent::Kind::Dump);
    if (k == "type") {
        // Unlike restOfLine, this accepts no words at all: a bare 'type' gives an empty text.
        ev.kind = ScriptEvent::Kind::Type;
        for (size_t j = i + 1; j < w.size(); ++j) ev.arg += (j > i + 1 ? " " : "") + w[j];
        return true;
    }
    if (k == "pause") return none(ScriptEvent::Kind::Pause);
    if (k == "resume") return none(ScriptEvent::Kind::Resume);
    if (k == "quit") return none(ScriptEvent::Kind::Quit);
    why = "unknown event '" + k + "'";
    return false;
}
}  // namespace

std::string EscapeScriptText(std::string_view text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        // Blanks would split the word, '#' would start a comment, and '%' starts an escape, so
        // none may appear as itself: "a b" becomes "a%20b". The unsigned char keeps the two
        // indexes into kHex within 0 to 15.
        if (c > ' ' && c < 0x7F && c != '%' && c != '#') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out.empty() ? "%" : out;  // "%" alone: the empty text, so the line keeps its word
}

std::string UnescapeScriptText(std::string_view text) {
    // A real percent sign is written "%25", so "%" alone can only have come from an empty text.
    if (text == "%") return {};
    auto hex = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                      : -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A '%' without two hex digits after it is kept as it stands: "50%" and "%zz" come back
        // unchanged. Lower-case digits are read too, though EscapeScriptText writes capitals.
        if (text[i] == '%' && i + 2 < text.size() + 0 && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += char(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::optional<std::vector<ScriptLine>> ParseScript(const std::string& text, std::string& error,
                                                   ScriptHeader* header) {
    std::vector<ScriptLine> out;
    std::istringstream in(text);
    std::string raw;
    int n = 0;
    while (std::getline(in, raw)) {
        ++n;
        // The cut comes before the words are split and applies anywhere in the line, so an
        // argument cannot hold a bare '#'.
        auto hash = raw.find('#');
        if (hash != std::string::npos) raw.resize(hash);
        std::istringstream ws(raw);
        std::vector<std::string> w;
        for (std::string t; ws >> t;) w.push_back(t);
        if (w.empty()) continue;
        ScriptLine line;
        line.lineNumber = n;
        std::string why;
        size_t evAt = 0;
        // Header lines are recognised anywhere in the text, not only at its top. A first word that
        // is neither a header nor a prefix leaves `why` empty and falls through to the last branch
        // below.
        if (w[0] != "at" && w[0] != "on" && w[0] != "frame") {
            std::string why;
            if (ParseHeader(w, header, why)) continue;
            if (!why.empty()) {
                error = "script line " + std::to_string(n) + ": " + why;
                return std::nullopt;
            }
        }
        if (w[0] == "frame") {
            if (w.size() < 2 || !ParseInt(w[1], line.frame) || line.frame < 0)
                why = "'frame' needs a frame number N >= 0";
            evAt = 2;
        } else if (w[0] == "at") {
            if (w.size() < 2 || !ParseFloat(w[1], line.seconds) || line.seconds < 0)
                why = "'at' needs a time T >= 0 (a finite decimal number)";
            evAt = 2;
        } else if (w[0] == "on") {
            line.onState = true;
            if (w.size() < 2)
                why = "'on' needs a state name";
            else {
                line.state = w[1];
                evAt = 2;
                // The delay is optional: "on Playing +2 click bBomb" has its event at word 3, "on
                // Playing click bBomb" at word 2 with no delay. "+-1" parses as -1 and is refused.
                if (w.size() > 2 && w[2].size() > 1 && w[2][0] == '+') {
                    if (!ParseFloat(w[2].substr(1), line.seconds) || line.seconds < 0)
                        why = "bad delay " + w[2];
                    evAt = 3;
                }
            }
        } else {
            why = "a line starts with 'at T', 'on STATE' or 'frame N'";
        }
        // Skipped when the prefix was bad, so the error names the first problem and evAt is used
        // only once it is set.
        if (why.empty()) ParseEvent(w, evAt, line.event, why);
        if (!why.empty()) {
            error = "script line " + std::to_string(n) + ": " + why;
            return std::nullopt;
        }
        out.push_back(std::move(line));
    }
    return out;
}

// Fires recorded events first, then timed lines, then those that wait on a state. `now` must use
// the same clock from call to call, because pending events hold absolute times.
void ScriptPlayer::Tick(float now, const std::string& state, int frame,
                        const std::function<void(const ScriptEvent&)>& fire) {
    if (_done.size() != _lines.size()) _done.assign(_lines.size(), false);
    // Only a change of state schedules its lines, so staying in a state does not repeat them, but
    // entering it again does. Entered at 3 s, "+2" is due at 5 s; with no delay the event fires in
    // this same call, further down.
    if (state != _lastState) {
        _lastState = state;
        for (auto& l : _lines)
            if (l.onState && l.state == state) _pending.push_back({now + l.seconds, l.event});
    }
    // A recorded event belongs to its frame: it fires at the start of that frame, in file order.
    while (_nextByFrame < _byFrame.size() && _frameOf[_nextByFrame] <= frame) fire(_byFrame[_nextByFrame++]);
    for (size_t i = 0; i < _lines.size(); ++i) {
        if (_done[i] || _lines[i].onState) continue;
        // The small margin lets a time that rounding left just short of its mark count as reached.
        // Lines due in the same call fire in file order, not by time.
        if (now + 1e-6f >= _lines[i].seconds) {
            _done[i] = true;
            fire(_lines[i].event);
        }
    }
    // Stable: events due in the same frame fire in the order they were scheduled.
    std::vector<Pending> due;
    std::vector<Pending> keep;
    // Due events leave _pending before the first is fired, so each fires once.
    for (auto& p : _pending) (now + 1e-6f >= p.at ? due : keep).push_back(p);
    _pending = std::move(keep);
    for (auto& p : due) fire(p.event);
}

// Lines without a frame number keep -1 and go to _lines. The rest are split into checkpoints and
// recorded events.
ScriptPlayer::ScriptPlayer(std::vector<ScriptLine> lines) {
    std::vector<std::pair<int, ScriptEvent>> recorded;
    for (ScriptLine& l : lines) {
        if (l.frame < 0) {
            _lines.push_back(std::move(l));
        } else if (l.event.kind == ScriptEvent::Kind::Check) {
            // One checkpoint per frame: a later line for the same frame replaces the earlier one.
            _checks[l.frame] = l.event.arg;
        } else {
            recorded.emplace_back(l.frame, std::move(l.event));
        }
    }
    // Tick walks this list once with a single index, so it must be in frame order. The stable sort
    // keeps file order within a frame, so a down and an up recorded in the same frame are not
    // swapped.
    std::stable_sort(recorded.begin(), recorded.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [f, ev] : recorded) {
        _frameOf.push_back(f);
        _byFrame.push_back(std::move(ev));
    }
}

const std::string* ScriptPlayer::CheckAt(int frame) const {
    auto it = _checks.find(frame);
    return it == _checks.end() ? nullptr : &it->second;
}

bool ScriptPlayer::hasFrameLines() const {
    return !_byFrame.empty() || !_checks.empty();
}

// State lines count only while they are pending, since their state may never come. Checkpoints do
// not count at all. Before the first Tick _done is still empty, so a timed line then counts as not
// yet fired.
bool ScriptPlayer::finished() const {
    for (size_t i = 0; i < _lines.size(); ++i)
        if (!_lines[i].onState && (i >= _done.size() || !_done[i])) return false;
    return _pending.empty() && _nextByFrame >= _byFrame.size();
}

}  // namespace platform
