/*
 * Implements the public tween handles on top of a pool of slots owned by the engine's TweenSystem.
 * Creation functions take a slot, fill in its kind, end value and accessors, and return a handle
 * made of a weak pool pointer, an index and a generation. Later calls resolve that handle again
 * through Slot() and do nothing if it yields null. Sequences are slots too: they record their
 * children and callbacks as timed items and grow their duration as these are added, which must
 * happen before the sequence starts. Advancing the values over time is left to the pool and its
 * system.
 */
#include "platform/tween/tween.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/tween/tween_impl.h"

namespace platform {
using detail::kNoSlot;
using detail::TweenImpl;
using detail::TweenKind;
using detail::TweenSlot;

// ---- handle operations -------------------------------------------------------------------------------

TweenSlot* TweenHandle::Slot() const {
    // Null covers both a pool that is gone and a tween that has ended. The handle holds the pool
    // weakly, so it never keeps it alive, and the returned pointer is for immediate use only.
    auto impl = _impl.lock();
    return impl ? impl->Get(_index, _gen) : nullptr;
}

bool TweenHandle::IsActive() const {
    return Slot() != nullptr;
}

bool TweenHandle::IsPlaying() const {
    TweenSlot* s = Slot();
    return s && s->started && !s->paused;
}

void TweenHandle::Kill(bool complete) {
    // The pool is locked for the whole call, not just for the lookup, so it stays alive while a
    // completing kill runs user callbacks.
    auto impl = _impl.lock();
    if (!impl) return;
    TweenSlot* s = impl->Get(_index, _gen);
    if (!s) return;
    // A sequence refers to its children by slot index, so a child must not be ended on its own.
    PLOG_FAIL_COND(s->parent != kNoSlot, "tween",
                   "Kill on a tween inside a sequence: kill the sequence instead");
    impl->Kill(_index, complete);
}

void TweenHandle::Pause() {
    if (TweenSlot* s = Slot()) s->paused = true;
}
void TweenHandle::Play() {
    if (TweenSlot* s = Slot()) s->paused = false;
}

float TweenHandle::Duration() const {
    TweenSlot* s = Slot();
    return s ? s->duration : 0.f;
}
float TweenHandle::Elapsed() const {
    TweenSlot* s = Slot();
    return s ? float(s->elapsed) : 0.f;
}

// Accepted even after the start, whereas loops and delay are fixed once the tween has started.
void TweenHandle::DoSetEase(Ease ease, float overshoot, float period) {
    if (TweenSlot* s = Slot()) {
        s->ease = ease;
        s->overshoot = overshoot;
        s->period = period;
    }
}
void TweenHandle::DoSetLoops(int loops, LoopType type) {
    if (TweenSlot* s = Slot()) {
        PLOG_FAIL_COND(s->started, "tween", "SetLoops after the tween started is ignored");
        // Any negative count becomes -1, the endless marker, and 0 becomes 1: SetLoops(-5) stores
        // -1.
        s->loops = loops < 0 ? -1 : std::max(1, loops);
        s->loopType = type;
    }
}
void TweenHandle::DoSetDelay(float seconds) {
    // After the start the call is ignored without a message, unlike SetLoops. Negative delays
    // become 0.
    if (TweenSlot* s = Slot())
        if (!s->started) s->delay = std::max(0.f, seconds);
}
void TweenHandle::DoSetUpdate(bool unscaledTime) {
    if (TweenSlot* s = Slot()) s->unscaled = unscaledTime;
}
void TweenHandle::DoSetTarget(Object* target) {
    if (TweenSlot* s = Slot()) {
        s->BindTarget(target);
    }
}
void TweenHandle::DoSetSnapping(bool snapping) {
    if (TweenSlot* s = Slot()) s->snapping = snapping;
}
// There is one function per event, so setting a second one replaces the first.
void TweenHandle::DoSetCallback(Callback which, std::function<void()> fn) {
    TweenSlot* s = Slot();
    if (!s) return;
    switch (which) {
        case Callback::Start:
            s->onStart = std::move(fn);
            break;
        case Callback::Update:
            s->onUpdate = std::move(fn);
            break;
        case Callback::StepComplete:
            s->onStepComplete = std::move(fn);
            break;
        case Callback::Complete:
            s->onComplete = std::move(fn);
            break;
    }
}

// ---- creation -----------------------------------------------------------------------------------------
namespace {
TweenSystem& Sys() {
    return Engine::current().System<TweenSystem>();
}

}  // namespace

namespace detail {
// TweenHandle names this struct as a friend, which lets it fill in the protected handle fields;
// the free Make below only forwards to it. Callers finish the slot through `out` at once and do
// not keep the pointer.
struct TweenFactory {
    // A new slot of `kind` in the current engine's pool, with its handle.
    template <class H>
    static H Make(TweenKind kind, float duration, TweenSlot*& out) {
        auto& impl = Sys().impl();
        uint32_t i = impl->Create(kind);
        TweenSlot& s = impl->slots[i];
        s.duration = std::max(0.f, duration);
        out = &s;
        H h;
        h._impl = impl;
        h._index = i;
        h._gen = s.gen;
        return h;
    }
};
}  // namespace detail

namespace {
template <class H>
H Make(TweenKind kind, float duration, TweenSlot*& out) {
    return detail::TweenFactory::Make<H>(kind, duration, out);
}

Tween TransformTween(const char* what, TweenKind kind, Transform* t, glm::vec4 to, float duration,
                     bool snapping) {
    // The empty handle returned for a null transform resolves to no slot, so setters chained onto
    // it do nothing.
    PLOG_FAIL_COND_V(!t, {}, "tween", what << ": no transform to tween");
    TweenSlot* s;
    Tween h = Make<Tween>(kind, duration, s);
    s->BindTarget(t);
    s->to = to;
    s->snapping = snapping;
    return h;
}

// Packs the rotation as x, y, z, w so that it fits the same vec4 end value as positions and
// scales.
glm::vec4 QuatVec(const glm::vec3& euler) {
    glm::quat q = EulerToQuat(euler);
    return {q.x, q.y, q.z, q.w};
}
}  // namespace

Tween Tween::Move(Transform* t, glm::vec3 to, float duration, bool snapping) {
    return TransformTween("Move", TweenKind::Move, t, glm::vec4(to, 0), duration, snapping);
}
Tween Tween::LocalMove(Transform* t, glm::vec3 to, float duration, bool snapping) {
    return TransformTween("LocalMove", TweenKind::LocalMove, t, glm::vec4(to, 0), duration, snapping);
}

Tween Tween::Jump(Transform* t, glm::vec3 to, float jumpPower, int numJumps, float duration, bool snapping) {
    Tween h = TransformTween("Jump", TweenKind::Jump, t, glm::vec4(to, 0), duration, snapping);
    // The slot is null here when TransformTween refused a null transform. At least one hop is
    // stored, so numJumps = 0 acts as 1.
    if (TweenSlot* s = h.Slot()) {
        s->jumpPower = jumpPower;
        s->jumps = std::max(1, numJumps);
    }
    return h;
}
Tween Tween::LocalJump(Transform* t, glm::vec3 to, float jumpPower, int numJumps, float duration,
                       bool snapping) {
    Tween h = TransformTween("LocalJump", TweenKind::LocalJump, t, glm::vec4(to, 0), duration, snapping);
    if (TweenSlot* s = h.Slot()) {
        s->jumpPower = jumpPower;
        s->jumps = std::max(1, numJumps);
    }
    return h;
}

Tween Tween::Scale(Transform* t, float to, float duration) {
    return Scale(t, glm::vec3(to), duration);
}
Tween Tween::Scale(Transform* t, glm::vec3 to, float duration) {
    return TransformTween("Scale", TweenKind::Scale, t, glm::vec4(to, 0), duration, false);
}
Tween Tween::Rotate(Transform* t, glm::vec3 eulerDegrees, float duration) {
    return TransformTween("Rotate", TweenKind::Rotate, t, QuatVec(eulerDegrees), duration, false);
}
Tween Tween::LocalRotate(Transform* t, glm::vec3 eulerDegrees, float duration) {
    return TransformTween("LocalRotate", TweenKind::LocalRotate, t, QuatVec(eulerDegrees), duration, false);
}

namespace {
void SetShake(TweenSlot* s, glm::vec3 strength, int vibrato, float randomness, bool snapping, bool fadeOut,
              ShakeRandomness mode) {
    s->strength = strength;
    s->vibrato = std::max(1, vibrato);
    s->randomness = randomness;
    s->snapping = snapping;
    s->fadeOut = fadeOut;
    s->shakeMode = mode;
}
}  // namespace

Tween Tween::ShakePosition(Transform* t, float duration, glm::vec3 strength, int vibrato, float randomness,
                           bool snapping, bool fadeOut, ShakeRandomness mode) {
    // A shake has no end value of its own, so `to` is left at zero. The transform itself is the
    // target, and no getter or setter is supplied as in GenericShake.
    Tween h = TransformTween("ShakePosition", TweenKind::Shake, t, glm::vec4(0), duration, snapping);
    if (TweenSlot* s = h.Slot()) SetShake(s, strength, vibrato, randomness, snapping, fadeOut, mode);
    return h;
}

Tween Tween::GenericShake(Object* target, std::function<glm::vec4()> get,
                          std::function<void(const glm::vec4&)> set, float duration, glm::vec3 strength,
                          int vibrato, float randomness, bool snapping, bool fadeOut, ShakeRandomness mode) {
    TweenSlot* s;
    Tween h = Make<Tween>(TweenKind::Shake, duration, s);
    // May be null when the animated thing is not an Object. Nothing then ties the tween to its
    // lifetime, so whatever get and set capture must outlive the tween.
    s->BindTarget(target);
    s->get = std::move(get);
    s->set = std::move(set);
    SetShake(s, strength, vibrato, randomness, snapping, fadeOut, mode);
    return h;
}

// Every member-based and getter/setter tween goes through here, with its value packed into the
// first `components` floats of a vec4. The start value is not read yet. The target is bound
// separately because the accessors may capture it as a raw pointer.
Tween Tween::Generic(Object* target, int components, std::function<glm::vec4()> get,
                     std::function<void(const glm::vec4&)> set, glm::vec4 end, float duration) {
    TweenSlot* s;
    Tween h = Make<Tween>(TweenKind::Generic, duration, s);
    s->BindTarget(target);
    s->components = uint8_t(components);
    s->get = std::move(get);
    s->set = std::move(set);
    s->to = end;
    return h;
}

// The To overloads pass no target, so KillTweensOf cannot find these tweens by object unless
// SetTarget is called on the handle.
Tween Tween::To(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
    return Generic(
        nullptr, 1, [get = std::move(get)] { return glm::vec4(get(), 0, 0, 0); },
        [set = std::move(set)](const glm::vec4& v) { set(v.x); }, glm::vec4(end, 0, 0, 0), duration);
}
Tween Tween::To(std::function<glm::vec2()> get, std::function<void(glm::vec2)> set, glm::vec2 end,
                float duration) {
    return Generic(
        nullptr, 2, [get = std::move(get)] { return glm::vec4(get(), 0, 0); },
        [set = std::move(set)](const glm::vec4& v) { set(glm::vec2(v)); }, glm::vec4(end, 0, 0), duration);
}
Tween Tween::To(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, glm::vec3 end,
                float duration) {
    return Generic(
        nullptr, 3, [get = std::move(get)] { return glm::vec4(get(), 0); },
        [set = std::move(set)](const glm::vec4& v) { set(glm::vec3(v)); }, glm::vec4(end, 0), duration);
}
Tween Tween::To(std::function<platform::Color()> get, std::function<void(platform::Color)> set,
                platform::Color end, float duration) {
    return Generic(
        nullptr, 4, [get = std::move(get)] { return detail::ToVec(get()); },
        [set = std::move(set)](const glm::vec4& v) { set(detail::ToColor(v)); }, detail::ToVec(end),
        duration);
}

Tween Tween::Float(float from, float to, float duration, std::function<void(float)> onValue) {
    Tween h = Generic(
        nullptr, 1, nullptr,
        [fn = std::move(onValue)](const glm::vec4& v) {
            // Calling an empty std::function throws, so a missing onValue is skipped.
            if (fn) fn(v.x);
        },
        glm::vec4(to, 0, 0, 0), duration);
    if (TweenSlot* s = h.Slot()) {
        // There is no getter to read a start value from, so it is stored now and marked as known.
        s->from = glm::vec4(from, 0, 0, 0);
        s->hasFrom = true;
    }
    return h;
}

Tween Tween::DelayedCall(float delay, std::function<void()> fn, bool unscaledTime) {
    TweenSlot* s;
    // The tween itself has zero length; the delay does all the waiting and fn is stored as the
    // completion callback. Calling OnComplete on the returned handle therefore replaces fn, a
    // plain Kill drops it, and Complete runs it early.
    Tween h = Make<Tween>(TweenKind::Call, 0, s);
    s->delay = std::max(0.f, delay);
    s->unscaled = unscaledTime;
    s->onComplete = std::move(fn);
    return h;
}

int Tween::KillTweensOf(const Object* target, bool complete) {
    return Sys().KillTweensOf(target, complete);
}
bool Tween::IsTweening(const Object* target) {
    return Sys().IsTweening(target);
}
int Tween::KillAll(bool complete) {
    return Sys().KillAll(complete);
}

// ---- sequences ----------------------------------------------------------------------------------------

Sequence Sequence::Create() {
    TweenSlot* s;
    return Make<Sequence>(TweenKind::Sequence, 0, s);
}

// Places a child at time `at` and stretches the sequence to cover it. With 1 s laid out, appending
// a plain 2 s tween puts it at 1, makes the duration max(1, 1 + 2) = 3 and sets the join point to
// 1. Joining a 3 s tween then also starts at 1 and makes the duration 4.
void Sequence::Add(double at, const TweenHandle& t, bool setsJoinPoint) {
    auto impl = _impl.lock();
    TweenSlot* seq = Slot();
    TweenSlot* child = t.Slot();
    if (!impl || !seq) return;
    // Items store only a slot index, which means nothing in another engine's pool.
    PLOG_FAIL_COND(!child || t._impl.lock() != impl, "tween",
                   "Sequence: the tween to add has ended or belongs to another engine");
    PLOG_FAIL_COND(seq->started, "tween", "Sequence: tweens are added before the sequence starts");
    PLOG_FAIL_COND(child == seq || child->parent != kNoSlot || child->started, "tween",
                   "Sequence: a tween joins one sequence, before it starts");
    // An endless child has no finite length to lay out on the timeline.
    if (child->loops < 0) {
        PLOG_WARN("tween", "Sequence: a child's endless loops play once");
        child->loops = 1;
    }
    // From here on, Kill through the child's own handle is refused.
    child->parent = _index;
    // The length is taken once, at this point, so set the child's delay and loops, and fill a
    // nested sequence, before adding it.
    double len = child->TotalLength();
    seq->items.push_back({std::max(0.0, at), t._index, nullptr, false});
    seq->duration = float(std::max(double(seq->duration), std::max(0.0, at) + len));
    if (setsJoinPoint) seq->joinPoint = std::max(0.0, at);
}

Sequence& Sequence::Append(const TweenHandle& t) {
    if (TweenSlot* s = Slot()) Add(s->duration, t, true);
    return *this;
}
Sequence& Sequence::Join(const TweenHandle& t) {
    if (TweenSlot* s = Slot()) Add(s->joinPoint, t, true);
    return *this;
}
Sequence& Sequence::Insert(float atTime, const TweenHandle& t) {
    // Insert also moves the join point, so a following Join starts at atTime. Intervals and
    // callbacks leave it alone: Join after Append and AppendInterval still starts together with
    // the appended tween.
    Add(atTime, t, true);
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    // A gap is no item, just a longer duration that pushes later appends back. Negative lengths
    // add nothing.
    if (TweenSlot* s = Slot())
        if (!s->started) s->duration += std::max(0.f, seconds);
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    if (TweenSlot* s = Slot()) InsertCallback(s->duration, std::move(fn));
    return *this;
}
Sequence& Sequence::InsertCallback(float atTime, std::function<void()> fn) {
    TweenSlot* s = Slot();
    if (!s || s->started) return *this;
    double at = std::max(0.f, atTime);
    // kNoSlot marks the item as a callback instead of a child tween.
    s->items.push_back({at, kNoSlot, std::move(fn), false});
    // A callback past the end extends the sequence: one at 5 s in a 3 s sequence makes it 5 s
    // long.
    s->duration = std::max(s->duration, float(at));
    return *this;
}

}  // namespace platform
