#include "platform/app/script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace platform {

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
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
}

namespace {
// Plain decimal numbers only: no hex, and nothing that is not finite (a time of "inf" or "nan" would
// never come, and a position of "nan" spreads through every gesture).
bool ParseFloat(const std::string& s, float& out) {
    double v = 0;
    if (!ParseDecimal(std::string_view(s).substr(!s.empty() && s[0] == '+' ? 1 : 0), v)) return false;
    if (!std::isfinite(float(v))) return false;
    out = float(v);
    return true;
}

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
    if (k == "down") return needXY(ScriptEvent::Kind::Down);
    if (k == "move") return needXY(ScriptEvent::Kind::Move);
    if (k == "up") return needXY(ScriptEvent::Kind::Up);
    if (k == "tap") return needXY(ScriptEvent::Kind::Tap);
    if (k == "click") return needArg(ScriptEvent::Kind::Click);
    if (k == "key") return needArg(ScriptEvent::Kind::Key);
    if (k == "dump") return needArg(ScriptEvent::Kind::Dump);
    if (k == "type") {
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

std::optional<std::vector<ScriptLine>> ParseScript(const std::string& text, std::string& error) {
    std::vector<ScriptLine> out;
    std::istringstream in(text);
    std::string raw;
    int n = 0;
    while (std::getline(in, raw)) {
        ++n;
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
        if (w[0] == "at") {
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
                if (w.size() > 2 && w[2].size() > 1 && w[2][0] == '+') {
                    if (!ParseFloat(w[2].substr(1), line.seconds) || line.seconds < 0)
                        why = "bad delay " + w[2];
                    evAt = 3;
                }
            }
        } else {
            why = "a line starts with 'at T' or 'on STATE'";
        }
        if (why.empty()) ParseEvent(w, evAt, line.event, why);
        if (!why.empty()) {
            error = "script line " + std::to_string(n) + ": " + why;
            return std::nullopt;
        }
        out.push_back(std::move(line));
    }
    return out;
}

void ScriptPlayer::Tick(float now, const std::string& state,
                        const std::function<void(const ScriptEvent&)>& fire) {
    if (_done.size() != _lines.size()) _done.assign(_lines.size(), false);
    if (state != _lastState) {
        _lastState = state;
        for (auto& l : _lines)
            if (l.onState && l.state == state) _pending.push_back({now + l.seconds, l.event});
    }
    for (size_t i = 0; i < _lines.size(); ++i) {
        if (_done[i] || _lines[i].onState) continue;
        if (now + 1e-6f >= _lines[i].seconds) {
            _done[i] = true;
            fire(_lines[i].event);
        }
    }
    // Stable: events due in the same frame fire in the order they were scheduled.
    std::vector<Pending> due;
    std::vector<Pending> keep;
    for (auto& p : _pending) (now + 1e-6f >= p.at ? due : keep).push_back(p);
    _pending = std::move(keep);
    for (auto& p : due) fire(p.event);
}

bool ScriptPlayer::finished() const {
    for (size_t i = 0; i < _lines.size(); ++i)
        if (!_lines[i].onState && (i >= _done.size() || !_done[i])) return false;
    return _pending.empty();
}

}  // namespace platform
