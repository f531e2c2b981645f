#include "platform/tween/tween_system.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/transform.h"
#include "platform/tween/tween_impl.h"

namespace platform {
namespace detail {
namespace {
// Frames of 1/60 s summed in double land a hair off the duration; this much counts as arrived.
constexpr double kEndEpsilon = 1e-6;
constexpr int kMaxLoopCallbacksPerUpdate = 1000;

bool IsTransformKind(TweenKind k) {
    return k <= TweenKind::LocalRotate;
}

// One loop of a child inside its sequence; endless children count one loop.
double ChildLength(const TweenSlot& c) {
    double total = c.TotalLength();
    return total < 0 ? c.delay + double(c.duration) : total;
}

glm::quat ToQuat(const glm::vec4& v) {
    return glm::quat(v.w, v.x, v.y, v.z);
}
glm::vec4 FromQuat(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
glm::vec4 Round(glm::vec4 v) {
    return {std::round(v.x), std::round(v.y), std::round(v.z), std::round(v.w)};
}
}  // namespace

uint32_t TweenImpl::Create(TweenKind kind) {
    uint32_t i;
    if (!freeSlots.empty()) {
        i = freeSlots.back();
        freeSlots.pop_back();
    } else {
        i = uint32_t(slots.size());
        slots.emplace_back();
    }
    TweenSlot& s = slots[i];
    s.used = true;
    s.kind = kind;
    s.bornPass = inPass ? pass : 0;  // created by a callback of this pass: first update next frame
    active.push_back({i, s.gen});
    return i;
}

TweenSlot* TweenImpl::Get(uint32_t index, uint32_t gen) {
    if (index >= slots.size()) return nullptr;
    TweenSlot& s = slots[index];
    return (s.gen == gen && s.used && !s.killed) ? &s : nullptr;
}

void TweenImpl::Release(uint32_t i) {
    if (busy > 0) {
        pendingFree.push_back(i);
        return;
    }
    TweenSlot& s = slots[i];
    uint32_t gen = s.gen + 1;
    s = TweenSlot{};
    s.gen = gen;
    freeSlots.push_back(i);
}

void TweenImpl::FlushFrees() {
    auto pending = std::move(pendingFree);
    pendingFree.clear();
    for (uint32_t i : pending) Release(i);
}

void TweenImpl::Kill(uint32_t i, bool complete) {
    BusyScope scope(*this);
    TweenSlot& s = slots[i];
    if (!s.used || s.killed) return;
    if (complete && TargetAlive(s) && !s.complete) {
        if (s.loops < 0) {
            // An endless tween completes at the end of its next forward pass: its end value.
            bool forwardNow = s.loopType == LoopType::Restart || s.loopsDone % 2 == 0;
            s.loops = s.loopsDone + (forwardNow ? 1 : 2);
        }
        Goto(i, s.TotalLength());
    }
    if (s.killed) return;  // a callback of the completion killed it already
    s.killed = true;
    if (s.kind == TweenKind::Sequence)
        for (auto& item : s.items)
            if (item.slot != kNoSlot) Kill(item.slot, false);
    Release(i);
}

int TweenImpl::KillWhere(const std::function<bool(const TweenSlot&)>& pred, bool complete) {
    BusyScope scope(*this);
    std::vector<Entry> hits;
    for (const Entry& e : active) {
        TweenSlot* s = Get(e.index, e.gen);
        if (s && s->parent == kNoSlot && pred(*s)) hits.push_back(e);
    }
    int n = 0;
    for (const Entry& e : hits)
        if (Get(e.index, e.gen)) {
            Kill(e.index, complete);
            ++n;
        }
    return n;
}

void TweenImpl::Advance(float gameDt, float realDt) {
    BusyScope scope(*this);
    ++pass;
    inPass = true;
    // Live top-level entries are kept in order as the pass goes (w trails k). One killed by a later
    // tween's callback after it was kept stays until the next pass: every reader skips dead entries.
    size_t n = active.size(), w = 0;
    auto live = [this](const Entry& e) {
        const TweenSlot& s = slots[e.index];
        return s.gen == e.gen && s.used && !s.killed && s.parent == kNoSlot;
    };
    for (size_t k = 0; k < n; ++k) {
        const Entry e = active[k];
        TweenSlot& s = slots[e.index];
        if (s.gen == e.gen && s.used && !s.killed && s.parent == kNoSlot && s.bornPass != pass && !s.paused) {
            if (!TargetAlive(s)) {
                Kill(e.index, false);  // its target is gone: no more values, no callbacks
            } else if (float dt = s.unscaled ? realDt : gameDt; dt > 0) {  // else frozen with the time scale
                if (!StepInLoop(s, s.elapsed + dt)) {
                    Goto(e.index, s.elapsed + dt, true);
                    if (s.gen == e.gen && s.used && !s.killed && s.complete) Kill(e.index, false);
                }
            }
        }
        if (s.gen == e.gen && s.used && !s.killed && s.parent == kNoSlot) active[w++] = e;
    }
    inPass = false;
    // Tweens created by this pass's callbacks.
    for (size_t k = n; k < active.size(); ++k)
        if (live(active[k])) active[w++] = active[k];
    active.resize(w);
}

// What Goto does in the common case, without its branches: a started tween (not a sequence) still inside
// the loop of its last update, with no callbacks to run and its end out of reach. False: Goto's work.
bool TweenImpl::StepInLoop(TweenSlot& s, double t) {
    if (!s.started || s.kind == TweenKind::Sequence || s.complete || s.onUpdate || s.loopStart < 0 ||
        s.loopsDone != s.loopIndex || s.reciprocalOf != s.duration)
        return false;
    double p = t - s.delay, d = s.duration;
    if (p < 0 || (s.loops >= 0 && p >= d * s.loops - kEndEpsilon)) return false;
    double sinceLoopStart = p - s.loopStart;
    if (sinceLoopStart < kEndEpsilon || sinceLoopStart >= d) return false;
    s.elapsed = t;
    float f = float(sinceLoopStart * s.reciprocal);
    bool backward = s.loopType == LoopType::Yoyo && s.loopIndex % 2 == 1;
    if (backward) f = 1.f - f;
    if ((s.kind == TweenKind::Move || s.kind == TweenKind::LocalMove || s.kind == TweenKind::Scale) &&
        !s.snapping) {
        // Apply's own arithmetic for the most common kinds, without its dispatch.
        Ease ease = s.ease == Ease::Unset ? system.settings.defaultEase : s.ease;
        float e = Evaluate(ease, f, s.overshoot, s.period);
        glm::vec3 v = glm::vec3(s.from) * (1 - e) + glm::vec3(s.to) * e;
        auto* tr = static_cast<Transform*>(s.targetObject);
        if (s.kind == TweenKind::Move)
            tr->SetPosition(v);
        else if (s.kind == TweenKind::LocalMove)
            tr->SetLocalPosition(v);
        else
            tr->SetLocalScale(v);
        return true;
    }
    Apply(s, f);
    return true;
}

void TweenImpl::Call(uint32_t i, std::function<void()> TweenSlot::*which) {
    // Moved out while it runs: the callback may replace itself through its handle.
    TweenSlot& s = slots[i];
    uint32_t gen = s.gen;
    std::function<void()> fn = std::move(s.*which);
    s.*which = nullptr;
    fn();
    if (s.gen == gen && !(s.*which)) s.*which = std::move(fn);
}

void TweenImpl::Goto(uint32_t i, double t, bool targetChecked) {
    TweenSlot& s = slots[i];
    if (s.killed || (!targetChecked && !TargetAlive(s))) return;
    s.elapsed = t;
    if (t < s.delay) {
        if (s.started) {  // rewound by its sequence to before its start
            if (s.kind == TweenKind::Sequence)
                SequenceGoto(i, 0, false);
            else
                Apply(s, 0);
            s.loopsDone = 0;
            s.complete = false;
        }
        return;
    }
    if (!s.started) {
        s.started = true;
        Capture(s);
        if (s.onStart) {
            Call(i, &TweenSlot::onStart);
            if (s.killed || !TargetAlive(s)) return;
        }
    }

    double p = t - s.delay;
    double d = s.duration;
    int loop;
    double local;
    float f;  // how far through its loop, 0..1
    bool done = false;
    if (s.loops >= 0 && p >= d * s.loops - kEndEpsilon) {
        done = true;
        loop = std::max(0, s.loops - 1);
        local = d;
        f = 1.f;
    } else if (d <= 0) {
        loop = 0;
        local = 0;
        f = 1.f;
    } else if (s.loops == 1) {
        loop = 0;
        local = p;
        f = float(p / d);
    } else {
        if (s.reciprocalOf != s.duration) {
            s.reciprocalOf = s.duration;
            s.reciprocal = 1.0 / d;
            s.loopStart = -1;
        }
        double sinceLoopStart = p - s.loopStart;
        if (s.loopStart >= 0 && sinceLoopStart >= kEndEpsilon && sinceLoopStart < d) {
            // Still inside the loop of the last update (nearly every frame): no rounding down to find it.
            loop = s.loopIndex;
            local = sinceLoopStart;
            f = float(sinceLoopStart * s.reciprocal);
        } else {
            // The loop count and the fraction through it both come from p / d, as a product: a division
            // is the slowest step of an update. The epsilon at loop boundaries absorbs the bit it may lose.
            double q = p * s.reciprocal;
            loop = int(std::min(std::floor(q), 2e9));
            local = std::clamp(p - loop * d, 0.0, d);
            f = float(std::clamp(q - double(loop), 0.0, 1.0));
            if (loop > 0 && local < kEndEpsilon) {
                // On a loop boundary, give the loop that ends its end value rather than the next one's start.
                --loop;
                local = d;
                f = 1.f;
            }
            s.loopIndex = loop;
            s.loopStart = double(loop) * d;
        }
    }

    if (loop < s.loopsDone) s.loopsDone = loop;  // rewound by its sequence
    if (loop - s.loopsDone > kMaxLoopCallbacksPerUpdate) s.loopsDone = loop - 1;
    while (s.loopsDone < loop) {
        if (s.kind == TweenKind::Sequence) {
            // Finish the loop on the time line (its last callbacks and children), then start the next.
            bool back = s.loopType == LoopType::Yoyo && s.loopsDone % 2 == 1;
            SequenceGoto(i, back ? 0 : d, !back);
            if (s.killed) return;
            for (auto& item : s.items) item.fired = false;
        }
        ++s.loopsDone;
        if (s.onStepComplete) {
            Call(i, &TweenSlot::onStepComplete);
            if (s.killed || !TargetAlive(s)) return;
        }
    }

    bool backward = s.loopType == LoopType::Yoyo && loop % 2 == 1;
    if (s.kind == TweenKind::Sequence) {
        SequenceGoto(i, backward ? d - local : local, !backward);
        if (s.killed) return;
    } else {
        Apply(s, backward ? 1.f - f : f);
    }
    if (s.onUpdate) {
        Call(i, &TweenSlot::onUpdate);
        if (s.killed || !TargetAlive(s)) return;
    }
    bool wasComplete = s.complete;
    s.complete = done;
    if (done && !wasComplete) {
        if (s.onStepComplete) {
            Call(i, &TweenSlot::onStepComplete);
            if (s.killed || !TargetAlive(s)) return;
        }
        if (s.onComplete) Call(i, &TweenSlot::onComplete);
    }
}

void TweenImpl::SequenceGoto(uint32_t i, double to, bool forwardLoop) {
    TweenSlot& s = slots[i];
    double from = s.seqLocal;
    s.seqLocal = to;
    auto visit = [&](size_t k) {
        SequenceItem& item = s.items[k];
        if (item.slot == kNoSlot) {
            if (forwardLoop && !item.fired && to >= item.start) {
                item.fired = true;
                auto fn = item.callback;  // copied: it may add to or kill this sequence
                if (fn) fn();
            }
            return;
        }
        TweenSlot& c = slots[item.slot];
        if (c.killed) return;
        // Before its slot a child rests at its start (once it has played); -1 marks that resting place.
        double childTime = to < item.start ? -1.0 : std::min(to - item.start, ChildLength(c));
        if (childTime < 0 && !c.started) return;
        if (c.started && c.elapsed == childTime) return;
        Goto(item.slot, childTime);
    };
    // Forward in order, backward in reverse: tweens of one property laid end to end settle right.
    size_t n = s.items.size();
    if (to >= from) {
        for (size_t k = 0; k < n && !s.killed; ++k) visit(k);
    } else {
        for (size_t k = n; k-- > 0 && !s.killed;) visit(k);
    }
}

float TweenImpl::NextRandom() {
    // xorshift64*: the shakes' own stream, so they do not move the game's random sequence.
    rng ^= rng >> 12;
    rng ^= rng << 25;
    rng ^= rng >> 27;
    return float((rng * 0x2545F4914F6CDD1Dull) >> 40) / float(1 << 24);
}

void TweenImpl::MakeWaypoints(TweenSlot& s) {
    int n = std::max(2, int(float(s.vibrato) * s.duration));
    bool flat = s.strength.z == 0;  // a 2D shake swings in its plane
    auto randomUnit = [&] {
        for (;;) {
            glm::vec3 v(NextRandom() * 2 - 1, NextRandom() * 2 - 1, flat ? 0.f : NextRandom() * 2 - 1);
            float l = glm::length(v);
            if (l > 1e-3f && l <= 1) return v / l;
        }
    };
    float spread =
        std::clamp(s.randomness, 0.f, 180.f) * (s.shakeMode == ShakeRandomness::Harmonic ? 0.5f : 1.f);
    s.waypoints.assign(size_t(n), glm::vec3(0));
    glm::vec3 dir = randomUnit();
    for (int k = 0; k < n - 1; ++k) {
        if (k > 0) {
            // Each swing heads roughly back, turned by up to `spread` degrees.
            float angle = glm::radians((NextRandom() * 2 - 1) * spread);
            glm::vec3 axis(0, 0, 1);
            if (!flat) {
                axis = glm::cross(-dir, randomUnit());
                float l = glm::length(axis);
                axis = l > 1e-4f ? axis / l : glm::vec3(0, 1, 0);
            }
            dir = glm::normalize(glm::angleAxis(angle, axis) * -dir);
        }
        float decay = s.fadeOut ? 1.f - float(k) / float(n - 1) : 1.f;
        float reach = s.shakeMode == ShakeRandomness::Full ? 0.5f + 0.5f * NextRandom() : 1.f;
        s.waypoints[size_t(k)] = dir * s.strength * (decay * reach);
    }
    // The last waypoint stays at zero: every shake ends where it started.
}

// The target as a transform, for the kinds that move one; other targets (an image whose colour fades, a
// value) are not transforms and are never cast to one. Asked only of a tween whose target is alive.
static Transform* TransformTarget(const TweenSlot& s) {
    return IsTransformKind(s.kind) || (s.kind == TweenKind::Shake && (!s.get || !s.set))
               ? static_cast<Transform*>(s.targetObject)
               : nullptr;
}

void TweenImpl::Capture(TweenSlot& s) {
    Transform* tr = TransformTarget(s);
    switch (s.kind) {
        case TweenKind::Move:
        case TweenKind::Jump:
            s.from = glm::vec4(tr->position(), 0);
            break;
        case TweenKind::LocalMove:
        case TweenKind::LocalJump:
            s.from = glm::vec4(tr->localPosition(), 0);
            break;
        case TweenKind::Scale:
            s.from = glm::vec4(tr->localScale(), 0);
            break;
        case TweenKind::Rotate:
            s.from = FromQuat(tr->rotation());
            break;
        case TweenKind::LocalRotate:
            s.from = FromQuat(tr->localRotation());
            break;
        case TweenKind::Shake:
            s.from = s.get ? s.get() : glm::vec4(tr->localPosition(), 0);
            MakeWaypoints(s);
            break;
        case TweenKind::Generic:
            if (!s.hasFrom && s.get) s.from = s.get();
            break;
        case TweenKind::Call:
        case TweenKind::Sequence:
            break;
    }
}

void TweenImpl::Apply(TweenSlot& s, float f) {
    if (s.kind == TweenKind::Call) return;
    Ease ease = s.ease;
    if (ease == Ease::Unset) ease = s.kind == TweenKind::Shake ? Ease::Linear : system.settings.defaultEase;
    float e = Evaluate(ease, f, s.overshoot, s.period);
    // a*(1-e) + b*e is exact at both ends.
    glm::vec4 v = s.from * (1 - e) + s.to * e;
    Transform* tr = TransformTarget(s);
    switch (s.kind) {
        case TweenKind::Move:
        case TweenKind::LocalMove:
        case TweenKind::Scale:
            if (s.snapping) v = Round(v);
            if (s.kind == TweenKind::Move)
                tr->SetPosition(glm::vec3(v));
            else if (s.kind == TweenKind::LocalMove)
                tr->SetLocalPosition(glm::vec3(v));
            else
                tr->SetLocalScale(glm::vec3(v));
            break;
        case TweenKind::Jump:
        case TweenKind::LocalJump: {
            // Hops over raw time, so each one peaks at its middle whatever the ease.
            float hop = f * float(s.jumps);
            float within = f >= 1 ? 0.f : hop - std::floor(hop);
            v.y += s.jumpPower * 4 * within * (1 - within);
            if (s.snapping) v = Round(v);
            if (s.kind == TweenKind::Jump)
                tr->SetPosition(glm::vec3(v));
            else
                tr->SetLocalPosition(glm::vec3(v));
            break;
        }
        case TweenKind::Rotate:
        case TweenKind::LocalRotate: {
            glm::quat q = f <= 0   ? ToQuat(s.from)
                          : f >= 1 ? ToQuat(s.to)
                                   : glm::slerp(ToQuat(s.from), ToQuat(s.to), e);
            if (s.kind == TweenKind::Rotate)
                tr->SetRotation(q);
            else
                tr->SetLocalRotation(q);
            break;
        }
        case TweenKind::Shake: {
            glm::vec3 offset(0);
            size_t n = s.waypoints.size();
            if (e < 1 && n > 0) {
                float seg = std::max(0.f, e) * float(n);
                size_t k = std::min(n - 1, size_t(seg));
                glm::vec3 prev = k == 0 ? glm::vec3(0) : s.waypoints[k - 1];
                offset = prev + (s.waypoints[k] - prev) * (seg - float(k));
            }
            glm::vec4 p = s.from + glm::vec4(offset, 0);
            if (s.snapping) p = Round(p);
            if (s.set)
                s.set(p);
            else
                tr->SetLocalPosition(glm::vec3(p));
            break;
        }
        case TweenKind::Generic:
            if (s.snapping) v = Round(v);
            if (s.set) s.set(v);
            break;
        case TweenKind::Call:
        case TweenKind::Sequence:
            break;
    }
}

}  // namespace detail

TweenSystem::TweenSystem(Engine& engine)
    : _engine(engine), _impl(std::make_shared<detail::TweenImpl>(*this)) {}
TweenSystem::~TweenSystem() = default;

void TweenSystem::OnPhase(Phase, float dt) {
    _impl->Advance(dt, _engine.time().unscaledDeltaTime);
}

int TweenSystem::KillTweensOf(const Object* target, bool complete) {
    if (!target) return 0;
    return _impl->KillWhere(
        [target](const detail::TweenSlot& s) { return s.hasTarget && s.target.Refers(target); }, complete);
}

bool TweenSystem::IsTweening(const Object* target) const {
    if (!target) return false;
    for (const auto& e : _impl->active) {
        const detail::TweenSlot* s = _impl->Get(e.index, e.gen);
        if (s && s->parent == detail::kNoSlot && s->hasTarget && s->target.get() == target &&
            !s->TargetGone())
            return true;
    }
    return false;
}

int TweenSystem::KillAll(bool complete) {
    return _impl->KillWhere([](const detail::TweenSlot&) { return true; }, complete);
}

size_t TweenSystem::activeCount() const {
    size_t n = 0;
    for (const auto& e : _impl->active) {
        const detail::TweenSlot* s = _impl->Get(e.index, e.gen);
        if (s && s->parent == detail::kNoSlot) ++n;
    }
    return n;
}

}  // namespace platform
