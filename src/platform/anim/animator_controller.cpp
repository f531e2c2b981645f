/*
 * Samples key-framed transform curves and builds animator controllers from JSON. The registered
 * loader reads and parses a file and passes it to FromJson, which has a Reader fill the lists in
 * the order parameters, clips, states, transitions. That order matters: later entries name earlier
 * ones, and names are resolved to indices as they are read, so the lists must not be reordered
 * afterwards. A fault in one entry does not stop the rest from loading. Sampling relies on Prepare
 * having sorted the keys and built the quaternions.
 */
#include "platform/anim/animator_controller.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>

#include "platform/core/log.h"
#include "platform/core/mathutil.h"
#include "platform/data/json.h"

namespace platform {

// ---- sampling -----------------------------------------------------------------------------------------
namespace {
// The key pair around t: i is the last key at or before t (clamped to the ends); f the fraction to i+1.
void Locate(const std::vector<Keyframe>& keys, float t, size_t& i, float& f) {
    // The keys must be sorted and there must be at least one. Both clamps return f = 0, which
    // tells the samplers to use key i alone, so i + 1 is not read at the last key.
    if (t <= keys.front().time) {
        i = 0;
        f = 0;
        return;
    }
    if (t >= keys.back().time) {
        i = keys.size() - 1;
        f = 0;
        return;
    }
    // Finds the first key after t; the one before it starts the segment. With keys at 0, 1 and 3
    // and t = 2 it finds index 2, so i = 1, span = 2 and f = 0.5. Of several inner keys at exactly
    // t the last is taken, so two keys at one time make a jump.
    auto it =
        std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
    i = size_t(it - keys.begin()) - 1;
    float span = keys[i + 1].time - keys[i].time;
    f = span > 0 ? (t - keys[i].time) / span : 0.f;
}
}  // namespace

glm::vec3 TransformCurve::SampleVector(float t) const {
    if (keys.empty()) return glm::vec3(0);
    size_t i;
    float f;
    Locate(keys, t, i, f);
    // With f at 0 the key's own value is the answer, and there may be no next key to blend with.
    if (step || f <= 0) return keys[i].value;
    return keys[i].value * (1 - f) + keys[i + 1].value * f;
}

// Looks up the segment in the keys but reads the quaternions at the same indices, so Prepare must
// have run on a Rotation curve since its keys last changed.
glm::quat TransformCurve::SampleRotation(float t) const {
    if (keys.empty()) return glm::quat(1, 0, 0, 0);
    size_t i;
    float f;
    Locate(keys, t, i, f);
    if (step || f <= 0) return rotations[i];
    return glm::slerp(rotations[i], rotations[i + 1], f);
}

void TransformCurve::Prepare() {
    // A stable sort keeps keys of equal time in their given order, so a jump between two of them
    // keeps its direction. The quaternions are built after it to share the sorted indices, and
    // cleared first so that a second call does not double them.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    rotations.clear();
    if (property == CurveProperty::Rotation)
        for (const Keyframe& k : keys) rotations.push_back(EulerToQuat(k.value));
}

// Linear search for the first match. The Reader also uses the three Find methods to reject names
// already taken, so of two entries with one name the first stays.
int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return int(i);
    return -1;
}
int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return int(i);
    return -1;
}
int AnimatorController::FindClip(std::string_view name) const {
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) return int(i);
    return -1;
}

// ---- loading ------------------------------------------------------------------------------------------
namespace {
struct Reader {
    // A view, not a copy: the text behind it must outlive the Reader.
    std::string_view what;

    // The fold streams the parts in order, so callers can mix text and numbers in one message.
    template <class... A>
    void Warn(const A&... parts) {
        std::ostringstream s;
        s << what << ": ";
        (s << ... << parts);
        Log::Warning("anim", s.str());
    }

    // Needs exactly three numbers. A failure at the second or third leaves the earlier components
    // written, so callers must discard the output when this returns false.
    bool Vec3(const Json& j, glm::vec3& out) {
        if (!j.is_array() || j.size() != 3) return false;
        for (int i = 0; i < 3; ++i) {
            if (!j[size_t(i)].is_number()) return false;
            out[i] = j[size_t(i)].get<float>();
        }
        return true;
    }

    // A missing key and a value of the wrong type both give the fallback, without a warning. The
    // same holds for Flag and Text, where Text falls back to an empty string.
    float Number(const Json& j, const char* key, float fallback) {
        auto it = j.find(key);
        return it != j.end() && it->is_number() ? it->get<float>() : fallback;
    }
    bool Flag(const Json& j, const char* key, bool fallback) {
        auto it = j.find(key);
        return it != j.end() && it->is_boolean() ? it->get<bool>() : fallback;
    }
    std::string Text(const Json& j, const char* key) {
        auto it = j.find(key);
        return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
    }

    void Parameters(const Json& list, AnimatorController& c) {
        if (!list.is_array()) return;
        for (const Json& p : list) {
            // An entry that is not an object gets an empty name and type, so it takes the warning
            // path below instead of needing its own.
            std::string name = p.is_object() ? Text(p, "name") : "";
            std::string type = p.is_object() ? Text(p, "type") : "";
            AnimatorParameter param;
            param.name = name;
            if (type == "float")
                param.type = AnimatorParameterType::Float;
            else if (type == "int")
                param.type = AnimatorParameterType::Int;
            else if (type == "bool")
                param.type = AnimatorParameterType::Bool;
            else if (type == "trigger")
                param.type = AnimatorParameterType::Trigger;
            else {
                Warn("parameter '", name, "' has no type float, int, bool or trigger; left out");
                continue;
            }
            if (name.empty() || c.FindParameter(name) >= 0) {
                Warn("parameter '", name, "' is unnamed or named twice; left out");
                continue;
            }
            // Every default is stored as a float: true becomes 1, and an int is rounded, so 2.6
            // becomes 3. A trigger starts unset whatever the file says.
            auto d = p.find("default");
            if (d != p.end() && d->is_boolean())
                param.defaultValue = d->get<bool>() ? 1.f : 0.f;
            else if (d != p.end() && d->is_number())
                param.defaultValue = d->get<float>();
            if (param.type == AnimatorParameterType::Int) param.defaultValue = std::round(param.defaultValue);
            if (param.type == AnimatorParameterType::Trigger) param.defaultValue = 0;
            c.parameters.push_back(std::move(param));
        }
    }

    void Clips(const Json& list, AnimatorController& c) {
        if (!list.is_array()) return;
        for (const Json& cj : list) {
            if (!cj.is_object()) continue;
            AnimationClip clip;
            clip.name = Text(cj, "name");
            if (clip.name.empty() || c.FindClip(clip.name) >= 0) {
                Warn("a clip is unnamed or named twice ('", clip.name, "'); left out");
                continue;
            }
            clip.loop = Flag(cj, "loop", false);
            // Latest key time over the curves that were accepted; dropped curves do not lengthen
            // the clip.
            float lastKey = 0;
            if (auto curves = cj.find("curves"); curves != cj.end() && curves->is_array()) {
                for (const Json& kj : *curves) {
                    TransformCurve curve;
                    curve.path = Text(kj, "path");
                    // A curve entry that is not an object yields an empty property here and is
                    // dropped with the warning.
                    std::string prop = Text(kj, "property");
                    if (prop == "position")
                        curve.property = CurveProperty::Position;
                    else if (prop == "rotation")
                        curve.property = CurveProperty::Rotation;
                    else if (prop == "scale")
                        curve.property = CurveProperty::Scale;
                    else {
                        Warn("clip '", clip.name, "': curve on '", curve.path,
                             "' has no property position, rotation ", "or scale; left out");
                        continue;
                    }
                    curve.step = Text(kj, "interpolation") == "step";
                    auto keys = kj.find("keys");
                    bool ok = keys != kj.end() && keys->is_array() && !keys->empty();
                    // One bad key rejects the whole curve, since playing it without that key would
                    // give a different motion.
                    if (ok)
                        for (const Json& key : *keys) {
                            Keyframe k;
                            if (!key.is_object() || !key.contains("time") || !key["time"].is_number() ||
                                !key.contains("value") || !Vec3(key["value"], k.value)) {
                                ok = false;
                                break;
                            }
                            k.time = key["time"].get<float>();
                            curve.keys.push_back(k);
                        }
                    if (!ok) {
                        Warn("clip '", clip.name, "': curve on '", curve.path, "' needs keys ",
                             "{\"time\": s, \"value\": [x, y, z]}; left out");
                        continue;
                    }
                    // Must come before the key times are used: the file may list keys in any
                    // order, and back() is the latest only after sorting.
                    curve.Prepare();
                    lastKey = std::max(lastKey, curve.keys.back().time);
                    clip.curves.push_back(std::move(curve));
                }
            }
            // A length shorter than the keys is raised to fit them: length 1 with a last key at 2
            // gives 2. Without a length the last key decides.
            clip.length = std::max(Number(cj, "length", lastKey), lastKey);
            // Reached when neither the keys nor the file give a positive length; the clip then
            // lasts one second, so its length stays above zero.
            if (clip.length <= 0) clip.length = lastKey > 0 ? lastKey : 1.f;
            // Events are read after the length is final because their times are checked against
            // it. A missing time reads as -1 and so fails that check.
            if (auto events = cj.find("events"); events != cj.end() && events->is_array()) {
                for (const Json& ej : *events) {
                    AnimationEvent e;
                    e.function = ej.is_object() ? Text(ej, "function") : "";
                    e.time = ej.is_object() ? Number(ej, "time", -1) : -1;
                    if (e.function.empty() || e.time < 0 || e.time > clip.length) {
                        Warn("clip '", clip.name,
                             "': an event needs a function and a time within the clip; left out");
                        continue;
                    }
                    clip.events.push_back(std::move(e));
                }
                // Stable, so events at the same time keep their order from the file.
                std::stable_sort(
                    clip.events.begin(), clip.events.end(),
                    [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
            }
            c.clips.push_back(std::move(clip));
        }
    }

    void States(const Json& list, AnimatorController& c) {
        if (!list.is_array()) return;
        for (const Json& sj : list) {
            AnimatorState st;
            st.name = sj.is_object() ? Text(sj, "name") : "";
            if (st.name.empty() || c.FindState(st.name) >= 0) {
                Warn("a state is unnamed or named twice ('", st.name, "'); left out");
                continue;
            }
            std::string clip = Text(sj, "clip");
            // No clip named means an empty state on purpose; an unknown name also gives -1 but is
            // logged. The state is kept either way, so transitions that name it still resolve.
            st.clip = clip.empty() ? -1 : c.FindClip(clip);
            if (!clip.empty() && st.clip < 0)
                Warn("state '", st.name, "': no clip '", clip, "'; it plays nothing");
            st.speed = Number(sj, "speed", 1);
            std::string sp = Text(sj, "speedParameter");
            if (!sp.empty()) {
                // The index is kept only for a float parameter. Otherwise it goes back to -1 and
                // the state runs at its fixed speed.
                st.speedParameter = c.FindParameter(sp);
                if (st.speedParameter < 0 ||
                    c.parameters[size_t(st.speedParameter)].type != AnimatorParameterType::Float) {
                    Warn("state '", st.name, "': speed parameter '", sp, "' is not a float parameter");
                    st.speedParameter = -1;
                }
            }
            c.states.push_back(std::move(st));
        }
    }

    // Returns false after a fault, with the output possibly half filled. Parameters must already
    // be loaded, because the parameter's type decides which modes are allowed.
    bool Condition(const Json& cj, const AnimatorController& c, AnimatorCondition& out) {
        if (!cj.is_object()) return false;
        std::string name = Text(cj, "parameter");
        out.parameter = c.FindParameter(name);
        if (out.parameter < 0) {
            Warn("condition on unknown parameter '", name, "'");
            return false;
        }
        AnimatorParameterType type = c.parameters[size_t(out.parameter)].type;
        std::string mode = Text(cj, "mode");
        // Bools and triggers may leave the mode out and get "if". Numbers have no default, so an
        // empty mode stays empty and is rejected below.
        if (mode.empty())
            mode =
                (type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger) ? "if" : "";
        static const std::pair<const char*, ConditionMode> kModes[] = {
            {"if", ConditionMode::If},           {"ifNot", ConditionMode::IfNot},
            {"greater", ConditionMode::Greater}, {"less", ConditionMode::Less},
            {"equals", ConditionMode::Equals},   {"notEqual", ConditionMode::NotEqual}};
        bool found = false;
        for (auto& [n, m] : kModes)
            if (mode == n) {
                out.mode = m;
                found = true;
            }
        // Stays false for an unknown mode name, so misspelt modes and modes of the wrong type
        // share one warning. A float takes only greater and less; "equals" needs an int.
        bool fits = false;
        if (found) switch (type) {
                case AnimatorParameterType::Bool:
                    fits = out.mode == ConditionMode::If || out.mode == ConditionMode::IfNot;
                    break;
                case AnimatorParameterType::Trigger:
                    fits = out.mode == ConditionMode::If;
                    break;
                case AnimatorParameterType::Int:
                    fits = out.mode != ConditionMode::If && out.mode != ConditionMode::IfNot;
                    break;
                case AnimatorParameterType::Float:
                    fits = out.mode == ConditionMode::Greater || out.mode == ConditionMode::Less;
                    break;
            }
        if (!fits) {
            Warn("condition on '", name, "': mode '", mode, "' does not fit its type");
            return false;
        }
        out.threshold = Number(cj, "value", 0);
        return true;
    }

    void Transitions(const Json& list, AnimatorController& c) {
        if (!list.is_array()) return;
        int index = 0;
        for (const Json& tj : list) {
            // Counted before any check, so the number in a warning is the entry's position in the
            // file, starting at 1, even after skipped entries.
            ++index;
            if (!tj.is_object()) continue;
            AnimatorTransition t;
            std::string from = Text(tj, "from"), to = Text(tj, "to");
            // kAnyState and "not found" are both -1, so the check below must look at the text "*"
            // as well as at the index.
            t.from = from == "*" ? AnimatorTransition::kAnyState : c.FindState(from);
            t.to = c.FindState(to);
            if ((from != "*" && t.from < 0) || t.to < 0) {
                Warn("transition ", index, " from '", from, "' to '", to, "' names no state; left out");
                continue;
            }
            bool ok = true;
            if (auto conds = tj.find("conditions"); conds != tj.end() && conds->is_array())
                for (const Json& cj : *conds) {
                    AnimatorCondition cond;
                    // One bad condition drops the whole transition. As all conditions must hold,
                    // leaving out just the bad one would let it fire more easily than written.
                    if (!Condition(cj, c, cond)) {
                        ok = false;
                        break;
                    }
                    t.conditions.push_back(cond);
                }
            if (!ok) {
                Warn("transition ", index, " from '", from, "' to '", to, "' left out");
                continue;
            }
            auto exit = tj.find("exitTime");
            t.hasExitTime = exit != tj.end() && exit->is_number();
            if (t.hasExitTime) t.exitTime = std::max(0.f, exit->get<float>());
            // With neither conditions nor an exit time the transition would have nothing to wait
            // for.
            if (!t.hasExitTime && t.conditions.empty()) {
                Warn("transition ", index, " from '", from, "' to '", to,
                     "' has neither conditions nor an exit time; left out");
                continue;
            }
            // Negative durations become an immediate switch, and the offset is held within one
            // pass of the clip, so 1.5 becomes 1.
            t.duration = std::max(0.f, Number(tj, "duration", 0));
            t.offset = std::clamp(Number(tj, "offset", 0), 0.f, 1.f);
            t.canTransitionToSelf = Flag(tj, "canTransitionToSelf", false);
            c.transitions.push_back(std::move(t));
        }
    }
};
}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const Json& j, std::string_view what) {
    Reader r{what};
    if (!j.is_object()) {
        r.Warn("an animator controller is a JSON object");
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>();
    // Returns a reference so that no section is copied. A missing one refers to a static null,
    // which outlives the call and which the section readers skip because it is not an array.
    auto get = [&j](const char* key) -> const Json& {
        static const Json kNull;
        auto it = j.find(key);
        return it == j.end() ? kNull : *it;
    };
    r.Parameters(get("parameters"), *c);
    r.Clips(get("clips"), *c);
    r.States(get("states"), *c);
    // Checked before the transitions, which could not resolve a single target without states.
    if (c->states.empty()) {
        r.Warn("no states; not loaded");
        return nullptr;
    }
    r.Transitions(get("transitions"), *c);
    std::string def = r.Text(j, "defaultState");
    // No name given means the first state, without a warning; an unknown name also ends at the
    // first state but is logged. The index is therefore valid for the list just loaded.
    c->defaultState = def.empty() ? 0 : c->FindState(def);
    if (c->defaultState < 0) {
        r.Warn("no default state '", def, "'; the first state is used");
        c->defaultState = 0;
    }
    return c;
}

namespace {
// Gives null if reading, parsing or building fails. The asset path is passed on so that warnings
// name the asset.
std::shared_ptr<AnimatorController> LoadControllerFile(const AssetFile& f) {
    std::string text;
    if (!ReadWholeFile(f.file, text)) {
        PLOG_WARN("data", "AnimatorController '" << f.path << "': cannot read " << f.file.string());
        return nullptr;
    }
    std::optional<Json> j = ParseJson(text, f.path);
    return j ? AnimatorController::FromJson(*j, f.path) : nullptr;
}
}  // namespace

PLATFORM_REGISTER_ASSET_LOADER(AnimatorController, &LoadControllerFile, ".json");

}  // namespace platform
