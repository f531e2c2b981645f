/*
 * Plays a state machine of clips on a hierarchy of transforms. Once a frame AnimatorSystem calls
 * Advance, which steps the current state's time and sends the events crossed, does the same for a
 * state being faded to, looks for a transition when no fade is running, and finally writes the
 * pose. Parameters sit in one float array indexed like the controller's list, so setters,
 * conditions and state speeds share it. Event handlers may call back into the animator in the
 * middle of a step; Play and Rebind raise _epoch so that the interrupted step notices and gives up
 * the rest of the frame. Bind must have run before a pose can be written.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/data/registry.h"

namespace platform {
namespace {
constexpr double kMaxLoopsPerFrame = 10000;  // a runaway speed must not hang the frame

const char* TypeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float:
            return "float";
        case AnimatorParameterType::Int:
            return "int";
        case AnimatorParameterType::Bool:
            return "bool";
        case AnimatorParameterType::Trigger:
            return "trigger";
    }
    return "?";
}
}  // namespace

// ---- parameters ---------------------------------------------------------------------------------------

int Animator::Param(std::string_view name, AnimatorParameterType type, const char* op) const {
    // Gives the index shared by the controller's parameters and _values, or -1 when the name is
    // missing or has another type; callers then do nothing or return a zero value.
    int i = _controller ? _controller->FindParameter(name) : -1;
    if (i >= 0 && _controller->parameters[size_t(i)].type == type) return i;
    // The operation is part of the key, so SetBool and GetBool on the same bad name warn once
    // each. _warned is mutable because the const getters come through here too.
    std::string key = std::string(op) + ":" + std::string(name);
    if (std::find(_warned.begin(), _warned.end(), key) == _warned.end()) {
        _warned.push_back(key);
        if (!_controller)
            PLOG_WARN("anim",
                      "'" << gameObject()->name() << "': " << op << "('" << name << "') with no controller");
        else
            PLOG_WARN("anim", "'" << gameObject()->name() << "': no " << TypeName(type) << " parameter '"
                                  << name << "' (" << op << ")");
    }
    return -1;
}

void Animator::SetBool(std::string_view name, bool value) {
    int i = Param(name, AnimatorParameterType::Bool, "SetBool");
    if (i >= 0) _values[size_t(i)] = value ? 1.f : 0.f;
}
bool Animator::GetBool(std::string_view name) const {
    int i = Param(name, AnimatorParameterType::Bool, "GetBool");
    return i >= 0 && _values[size_t(i)] != 0;
}
void Animator::SetFloat(std::string_view name, float value) {
    int i = Param(name, AnimatorParameterType::Float, "SetFloat");
    if (i >= 0) _values[size_t(i)] = value;
}
float Animator::GetFloat(std::string_view name) const {
    int i = Param(name, AnimatorParameterType::Float, "GetFloat");
    return i >= 0 ? _values[size_t(i)] : 0.f;
}
void Animator::SetInteger(std::string_view name, int value) {
    int i = Param(name, AnimatorParameterType::Int, "SetInteger");
    // Stored as a float, so integers are exact up to 16777216; 16777217 would read back as
    // 16777216.
    if (i >= 0) _values[size_t(i)] = float(value);
}
int Animator::GetInteger(std::string_view name) const {
    int i = Param(name, AnimatorParameterType::Int, "GetInteger");
    return i >= 0 ? int(_values[size_t(i)]) : 0;
}
void Animator::SetTrigger(std::string_view name) {
    int i = Param(name, AnimatorParameterType::Trigger, "SetTrigger");
    // Setting a trigger again before it is consumed has no further effect: it is a flag, not a
    // count.
    if (i >= 0) _values[size_t(i)] = 1;
}
void Animator::ResetTrigger(std::string_view name) {
    int i = Param(name, AnimatorParameterType::Trigger, "ResetTrigger");
    if (i >= 0) _values[size_t(i)] = 0;
}

// ---- controller, binding, state -----------------------------------------------------------------------

void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
    _controller = std::move(controller);
    // Names missing from the old controller may exist in the new one, so problems are reported
    // afresh.
    _warned.clear();
    Rebind();
}

void Animator::Rebind() {
    // _rest is kept across controllers, so transforms that only the former controller animated are
    // put back as well.
    for (const RestPose& r : _rest) {
        if (!r.transform) continue;
        r.transform->SetLocalPosition(r.position);
        r.transform->SetLocalRotation(r.rotation);
        r.transform->SetLocalScale(r.scale);
    }
    // If an event handler called this, the Step still on the stack sees the change and stops using
    // its old clip and layer.
    ++_epoch;
    _next = -1;
    _fadeElapsed = _fadeDuration = 0;
    _values.clear();
    _bound.clear();
    _current = {};
    if (!_controller) return;
    // Same order as the controller's list, because conditions and speed parameters refer to values
    // by index.
    for (const AnimatorParameter& p : _controller->parameters) _values.push_back(p.defaultValue);
    // An out-of-range default is pulled to the nearest state: with three states, 7 becomes 2.
    _current.state = std::clamp(_controller->defaultState, 0, int(_controller->states.size()) - 1);
    // Before the creation hook the hierarchy may still be incomplete: Awake binds.
    if (awoken()) Bind();
}

void Animator::Bind() {
    _bound.clear();
    if (!_controller) return;
    for (const AnimationClip& clip : _controller->clips) {
        std::vector<Ref<Transform>> refs;
        for (const TransformCurve& c : clip.curves) {
            // An empty path means the animator's own transform; other paths are looked up below
            // it.
            Transform* t = c.path.empty() ? transform() : transform()->Find(c.path);
            if (!t) {
                std::string key = "path:" + c.path;
                if (std::find(_warned.begin(), _warned.end(), key) == _warned.end()) {
                    _warned.push_back(key);
                    PLOG_WARN("anim", "'" << gameObject()->name() << "': clip '" << clip.name
                                          << "' animates '" << c.path << "', which is not below it");
                }
            }
            // A null goes in for a path not found, so that entry i still belongs to curve i when
            // Pose walks both lists.
            refs.emplace_back(t);
            // Recorded only the first time a transform is met. Binding again in the middle of an
            // animation would otherwise take an animated pose for the rest pose.
            if (t &&
                std::none_of(_rest.begin(), _rest.end(), [t](const RestPose& r) { return r.transform == t; }))
                _rest.push_back({Ref<Transform>(t), t->localPosition(), t->localScale(), t->localRotation()});
        }
        _bound.push_back(std::move(refs));
    }
}

void Animator::Awake() {
    Bind();
}

void Animator::OnEnable() {
    gameObject()->scene()->engine().System<AnimatorSystem>().Add(this);
}
void Animator::OnDisable() {
    // Unlike OnEnable, this accepts an engine that has no AnimatorSystem.
    if (auto* sys = gameObject()->scene()->engine().FindSystem<AnimatorSystem>()) sys->Remove(this);
}

void Animator::Play(std::string_view state, float normalizedTime) {
    int s = _controller ? _controller->FindState(state) : -1;
    PLOG_FAIL_COND(s < 0, "anim", "'" << gameObject()->name() << "': Play: no state '" << state << "'");
    ++_epoch;
    // Drops a cross-fade in progress; the state it was fading to is forgotten.
    _next = -1;
    const AnimationClip* clip = ClipOf(s);
    _current.state = s;
    // A state without a clip counts as 1 second long. On a 2 second clip, 0.5 starts at 1 second.
    // The jump sends no events for the time skipped, but an event exactly at the start goes out
    // with the next forward step.
    _current.time = double(normalizedTime) * (clip ? clip->length : 1.f);
    _current.prevTime = _current.time;
}

const AnimationClip* Animator::ClipOf(int state) const {
    // Null also stands for a state that has no clip, so callers must handle it even with a valid
    // state.
    if (!_controller || state < 0) return nullptr;
    int c = _controller->states[size_t(state)].clip;
    return c >= 0 ? &_controller->clips[size_t(c)] : nullptr;
}

float Animator::StateSpeed(int state) const {
    // Needs a controller and a valid state index, which Advance checks first. A state speed of 1.5
    // with its parameter at 2 gives 3.
    const AnimatorState& s = _controller->states[size_t(state)];
    return s.speed * (s.speedParameter >= 0 ? _values[size_t(s.speedParameter)] : 1.f);
}

float Animator::NormalizedTime(const Layer& layer) const {
    const AnimationClip* clip = ClipOf(layer.state);
    // 4.5 seconds into a 2 second clip gives 2.25; without a clip the result is plain seconds.
    return float(layer.time / (clip ? clip->length : 1.f));
}

AnimatorStateInfo Animator::GetCurrentStateInfo() const {
    AnimatorStateInfo info;
    // During a cross-fade this still describes the state being left, until the fade completes.
    if (!_controller || _current.state < 0) return info;
    const AnimationClip* clip = ClipOf(_current.state);
    info.name = _controller->states[size_t(_current.state)].name;
    info.normalizedTime = NormalizedTime(_current);
    info.length = clip ? clip->length : 0.f;
    info.loop = clip && clip->loop;
    return info;
}

AnimatorStateInfo Animator::GetNextStateInfo() const {
    AnimatorStateInfo info;
    if (_next < 0) return info;
    const AnimationClip* clip = ClipOf(_next);
    info.name = _controller->states[size_t(_next)].name;
    info.normalizedTime = NormalizedTime(_nextLayer);
    info.length = clip ? clip->length : 0.f;
    info.loop = clip && clip->loop;
    return info;
}

// ---- the frame ----------------------------------------------------------------------------------------

void Animator::Advance(float dt) {
    if (!_controller || _current.state < 0) return;
    Ref<Animator> self(this);
    double step = double(dt) * speed;
    // False means a handler restarted or destroyed the animator, so no member may be touched after
    // it. The new state gets its pose in the next frame.
    if (!Step(_current, step * StateSpeed(_current.state))) return;
    if (_next >= 0) {
        if (!Step(_nextLayer, step * StateSpeed(_next))) return;
        // The absolute value lets a fade finish when playing backwards. Fades follow the
        // animator's speed but not the state speeds: at speed 2, a 0.25 second fade takes 0.125
        // seconds of frame time.
        _fadeElapsed += float(std::abs(step));
        if (_fadeElapsed >= _fadeDuration) {
            // The target keeps the time it reached during the fade, so its clip does not start
            // over.
            _current = _nextLayer;
            _current.state = _next;
            _next = -1;
        }
    }
    // A running fade is not interrupted by another transition. One that ended just above may be
    // followed by a new one in the same frame.
    if (_next < 0) Transitions();
    // The current state must be written first, at full weight, because the second call blends over
    // the transforms as it finds them. A fade begun this frame has weight 0 and changes nothing
    // yet.
    Pose(_current, 1);
    if (_next >= 0) Pose(_nextLayer, _fadeDuration > 0 ? std::min(1.f, _fadeElapsed / _fadeDuration) : 1.f);
}

bool Animator::Step(Layer& layer, double step) {
    layer.prevTime = layer.time;
    const AnimationClip* clip = ClipOf(layer.state);
    if (!clip) {
        layer.time += step;
        return true;
    }
    double len = clip->length;
    double t0 = layer.time, t1 = t0 + step;
    // A non-looping clip holds at its end, or at 0 when played backwards.
    if (!clip->loop) t1 = std::clamp(t1, 0.0, len);
    layer.time = t1;
    // A clip resting at its end no longer moves, so its end event is not sent again each frame.
    if (clip->events.empty() || t0 == t1) return true;

    Ref<Animator> self(this);
    // Taken before the first event, to compare after each one. The Ref is tested before the
    // members, since they are gone if the handler destroyed the animator.
    uint32_t epoch = _epoch;
    int state = layer.state;
    auto fire = [&](const AnimationEvent& e) {
        if (!gameObject()->SendMessage(e.function)) {
            std::string key = "event:" + e.function;
            if (std::find(_warned.begin(), _warned.end(), key) == _warned.end()) {
                _warned.push_back(key);
                PLOG_WARN("anim", "'" << gameObject()->name() << "': animation event '" << e.function
                                      << "' of clip '" << clip->name << "' has no receiver");
            }
        }
        // A handler may restart the animator, change its state or destroy it: stop sending then.
        return self && _epoch == epoch && layer.state == state;
    };
    // Events are walked as stored, so sending them in time order relies on the list being sorted
    // by time.
    const auto& events = clip->events;
    if (!clip->loop) {
        // [t0, t1) forwards, (t1, t0] backwards; an end of the clip reached in this step counts.
        if (t1 > t0) {
            // The start is included and the end left to the next step, so an event on the boundary
            // is sent once. The clip's end has no next step: moving from 0.9 to 1.0 in a 1 second
            // clip also sends an event at 1.0.
            for (const AnimationEvent& e : events)
                if (e.time >= t0 && (e.time < t1 || (t1 == len && e.time == len)) && !fire(e)) return false;
        } else {
            for (auto it = events.rbegin(); it != events.rend(); ++it)
                if (it->time <= t0 && (it->time > t1 || (t1 == 0 && it->time == 0)) && !fire(*it))
                    return false;
        }
        return true;
    }
    // Looping: every occurrence k * len + e.time crossed, in time order, over as many loops as the step
    // spans.
    double k0 = std::floor(t0 / len), k1 = std::floor(t1 / len);
    if (t1 > t0) {
        // With a 2 second clip and a step from 1.5 to 4.5, k runs from 0 to 2; an event at 1.0
        // occurs at 1, 3 and 5, and only 3 is sent. When the cap applies, the latest loops are
        // kept.
        k0 = std::max(k0, k1 - kMaxLoopsPerFrame);
        for (double k = k0; k <= k1; ++k)
            for (const AnimationEvent& e : events) {
                double o = k * len + e.time;
                if (o >= t0 && o < t1 && !fire(e)) return false;
            }
    } else {
        // Backwards, the cap keeps the loops nearest the starting time.
        k1 = std::max(k1, k0 - kMaxLoopsPerFrame);
        for (double k = k0; k >= k1; --k)
            for (auto it = events.rbegin(); it != events.rend(); ++it) {
                double o = k * len + it->time;
                if (o <= t0 && o > t1 && !fire(*it)) return false;
            }
    }
    return true;
}

bool Animator::Conditions(const AnimatorTransition& t) const {
    // All conditions must hold; an empty list passes, leaving the decision to the exit time, if
    // there is one.
    for (const AnimatorCondition& c : t.conditions) {
        float v = _values[size_t(c.parameter)];
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::If:
                ok = v != 0;
                break;
            case ConditionMode::IfNot:
                ok = v == 0;
                break;
            case ConditionMode::Greater:
                ok = v > c.threshold;
                break;
            case ConditionMode::Less:
                ok = v < c.threshold;
                break;
            case ConditionMode::Equals:
                // Exact comparison, which suits integers stored as floats.
                ok = v == c.threshold;
                break;
            case ConditionMode::NotEqual:
                ok = v != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::Transitions() {
    const AnimationClip* clip = ClipOf(_current.state);
    // Without a clip, exit times count in seconds.
    double len = clip ? clip->length : 1.0;
    double prev = _current.prevTime / len, now = _current.time / len;
    bool looping = clip && clip->loop;
    auto exitReached = [&](float exit) {
        // On a loop an exit time below 1 comes round every loop; otherwise it is reached once and stays.
        if (looping && exit < 1) return std::floor(now - exit) != std::floor(prev - exit);
        return now >= exit;
    };
    // Any-state transitions first, then the current state's, each group in file order.
    for (int pass = 0; pass < 2; ++pass)
        for (const AnimatorTransition& t : _controller->transitions) {
            bool any = t.from == AnimatorTransition::kAnyState;
            if (any != (pass == 0)) continue;
            if (!any && t.from != _current.state) continue;
            // Without this, an any-state transition whose bool stays true would restart its own
            // target over and over.
            if (any && t.to == _current.state && !t.canTransitionToSelf) continue;
            if (t.hasExitTime && !exitReached(t.exitTime)) continue;
            if (!Conditions(t)) continue;
            // Reached only when the whole transition passes, so a trigger waits while an exit time
            // or another condition is still unmet.
            for (const AnimatorCondition& c : t.conditions)
                if (_controller->parameters[size_t(c.parameter)].type == AnimatorParameterType::Trigger)
                    _values[size_t(c.parameter)] = 0;  // consumed by the transition that used it
            const AnimationClip* to = ClipOf(t.to);
            Layer next;
            next.state = t.to;
            // The offset is a fraction of the target clip: 0.25 of a 2 second clip starts at 0.5
            // seconds.
            next.time = next.prevTime = double(t.offset) * (to ? to->length : 1.f);
            // Without a duration the new state is posed this very frame; otherwise the old one
            // stays current until the fade ends.
            if (t.duration <= 0) {
                _current = next;
            } else {
                _next = t.to;
                _nextLayer = next;
                _fadeElapsed = 0;
                _fadeDuration = t.duration;
            }
            return;
        }
}

void Animator::Pose(const Layer& layer, float weight) {
    const AnimationClip* clip = ClipOf(layer.state);
    if (!clip || _bound.empty()) return;
    // Bindings belong to clips, not states, so states that share a clip share its list.
    int clipIndex = _controller->states[size_t(layer.state)].clip;
    const auto& bound = _bound[size_t(clipIndex)];
    double len = clip->length;
    // Rounding down also wraps negative times: in a 2 second clip, 5 becomes 1 and -0.5 becomes
    // 1.5.
    float t = clip->loop ? float(layer.time - std::floor(layer.time / len) * len)
                         : float(std::clamp(layer.time, 0.0, len));
    for (size_t i = 0; i < clip->curves.size(); ++i) {
        Transform* tr = bound[i].get();
        // The path was not found when binding, or the transform has since been destroyed.
        if (!tr) continue;
        const TransformCurve& c = clip->curves[i];
        switch (c.property) {
            case CurveProperty::Position: {
                glm::vec3 v = c.SampleVector(t);
                // Below full weight the value mixes with the pose the transform holds now: at
                // weight 0.25, x = 0 and a sampled 4 give 1.
                tr->SetLocalPosition(weight < 1 ? tr->localPosition() * (1 - weight) + v * weight : v);
                break;
            }
            case CurveProperty::Scale: {
                glm::vec3 v = c.SampleVector(t);
                tr->SetLocalScale(weight < 1 ? tr->localScale() * (1 - weight) + v * weight : v);
                break;
            }
            case CurveProperty::Rotation: {
                glm::quat q = c.SampleRotation(t);
                tr->SetLocalRotation(weight < 1 ? glm::slerp(tr->localRotation(), q, weight) : q);
                break;
            }
        }
    }
}

// ---- system -------------------------------------------------------------------------------------------

void AnimatorSystem::OnPhase(Phase, float dt) {
    float real = _engine.time().unscaledDeltaTime;
    // An event may lead to a nested pass; only the outermost one compacts the list, since erasing
    // earlier would shift the slots still being walked.
    bool outer = !_iterating;
    _iterating = true;
    size_t n = _animators.size();  // animators enabled by an event start next frame
    // Walked by index because Add may grow the vector during the pass, which would invalidate
    // iterators. Removed animators leave a null here.
    for (size_t i = 0; i < n; ++i)
        if (Animator* a = _animators[i]) a->Advance(a->unscaledTime ? real : dt);
    if (outer) {
        _iterating = false;
        std::erase(_animators, nullptr);
    }
}

void AnimatorSystem::Add(Animator* a) {
    // A second entry would advance the animator twice per pass.
    if (std::find(_animators.begin(), _animators.end(), a) == _animators.end()) _animators.push_back(a);
}
void AnimatorSystem::Remove(Animator* a) {
    auto it = std::find(_animators.begin(), _animators.end(), a);
    if (it == _animators.end()) return;
    // During a pass the slot is only emptied, so the indices of the others stay put.
    if (_iterating)
        *it = nullptr;
    else
        _animators.erase(it);
}
size_t AnimatorSystem::count() const {
    // Slots emptied during a pass are not counted.
    return size_t(
        std::count_if(_animators.begin(), _animators.end(), [](Animator* a) { return a != nullptr; }));
}

PLATFORM_REGISTER_COMPONENT(Animator) {
    // Registered with its setter, so assigning it through the registry also rebinds.
    type.Property("controller", &Animator::controller, &Animator::SetController)
        .Field("speed", &Animator::speed)
        .Field("unscaledTime", &Animator::unscaledTime);
}

}  // namespace platform
