#pragma once
// Private to platform/tween: the tween pool and its time-line algorithm.
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/gameobject.h"
#include "platform/core/object.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_system.h"

namespace platform::detail {

enum class TweenKind : uint8_t {
    Move,
    LocalMove,
    Jump,
    LocalJump,
    Scale,
    Rotate,
    LocalRotate,
    Shake,    // local position, or a generic accessor (anchored position)
    Generic,  // up to 4 floats through get/set
    Call,     // nothing but time and callbacks
    Sequence,
};

inline constexpr uint32_t kNoSlot = 0xffffffffu;

struct SequenceItem {
    double start = 0;
    uint32_t slot = kNoSlot;  // a child tween, or kNoSlot for a callback
    std::function<void()> callback;
    bool fired = false;  // callbacks fire once per forward loop
};

// One pooled tween. Plain data; the pool is a deque so references survive tweens created in callbacks.
// What every update of a running tween reads comes first, in three cache lines; the rest (shakes,
// sequences, set-up only values, callbacks that run at loop ends) follows.
struct alignas(64) TweenSlot {
    uint32_t gen = 1;
    bool used = false;
    bool killed = false;
    bool started = false;
    bool complete = false;  // reached its end (children can be rewound by their sequence)
    bool paused = false;
    bool unscaled = false;
    bool snapping = false;
    bool hasTarget = false;
    TweenKind kind = TweenKind::Call;
    Ease ease = Ease::Unset;
    LoopType loopType = LoopType::Restart;
    int loops = 1;
    int loopsDone = 0;
    float overshoot = kDefaultOvershoot;
    float period = 0;
    float duration = 0;
    float delay = 0;
    double elapsed = 0;  // own time, delay included
    // Endless or repeated tweens: 1 / duration (for the duration it was taken of) and the loop the last
    // update fell in, with its start on the time line past the delay (-1: none yet).
    double reciprocal = 0;
    float reciprocalOf = -1;
    int loopIndex = 0;
    double loopStart = -1;
    uint32_t parent = kNoSlot;
    uint64_t bornPass = 0;
    Ref<Object> target;
    // The target itself and its object, read only once `target` has been seen alive.
    Object* targetObject = nullptr;
    const GameObject* owner = nullptr;
    uint64_t aliveAt = 0;  // Object::endingsVersion() when the target was last seen alive
    glm::vec4 from{0}, to{0};
    std::function<void()> onUpdate;

    std::function<void()> onStart, onStepComplete, onComplete;
    bool hasFrom = false;  // start value given, not read at start
    bool fadeOut = true;
    ShakeRandomness shakeMode = ShakeRandomness::Full;
    uint8_t components = 0;  // generic: how many of the 4 floats are used
    int vibrato = 10;
    int jumps = 1;
    float jumpPower = 0;
    float randomness = 90;
    double seqLocal = 0;  // sequences: where the last update left the time line (within a loop)
    glm::vec3 strength{0};
    std::function<glm::vec4()> get;
    std::function<void(const glm::vec4&)> set;
    std::vector<glm::vec3> waypoints;  // shakes
    std::vector<SequenceItem> items;   // sequences
    double joinPoint = 0;              // sequences: where Join puts the next child

    void BindTarget(Object* t) {
        target = Ref<Object>(t);
        targetObject = t;
        hasTarget = t != nullptr;
        if (auto* go = dynamic_cast<GameObject*>(t))
            owner = go;
        else if (auto* c = dynamic_cast<Component*>(t))
            owner = c->gameObject();
        else
            owner = nullptr;
    }
    // Gone, or on its way out (Destroy called on it or on its object this frame).
    bool TargetGone() const {
        if (!hasTarget) return false;
        const Object* t = target.get();
        return !t || t->destroyPending() || (owner && owner->destroyPending());
    }

    // Length of all loops with the delay; negative for endless loops.
    double TotalLength() const { return loops < 0 ? -1.0 : delay + double(duration) * loops; }
};

struct TweenImpl {
    // Slots made up front: a burst of tweens (a wall's pieces shrinking away, ten walls at once) takes
    // them from the free list instead of allocating one by one in the frame it happens.
    static constexpr uint32_t kReadySlots = 256;
    explicit TweenImpl(TweenSystem& system) : system(system), slots(kReadySlots) {
        freeSlots.reserve(kReadySlots);
        for (uint32_t i = kReadySlots; i-- > 0;) freeSlots.push_back(i);
        active.reserve(kReadySlots);
    }

    TweenSystem& system;
    std::deque<TweenSlot> slots;
    std::vector<uint32_t> freeSlots;
    std::vector<uint32_t> pendingFree;  // freed when nothing is running callbacks
    struct Entry {
        uint32_t index, gen;
    };
    std::vector<Entry> active;  // top-level tweens in creation order (stale entries skipped by gen)
    uint64_t pass = 0;
    bool inPass = false;
    int busy = 0;  // depth of calls that may run user callbacks
    uint64_t rng = 0x2545F4914F6CDD1Dull;

    uint32_t Create(TweenKind kind);
    TweenSlot* Get(uint32_t index, uint32_t gen);

    void Advance(float gameDt, float realDt);
    // Brings slot i to time t of its own time line (delay included), running the callbacks crossed.
    // `targetChecked`: the caller has just seen its target alive.
    void Goto(uint32_t i, double t, bool targetChecked = false);
    void Kill(uint32_t i, bool complete);
    void Release(uint32_t i);
    void FlushFrees();
    // Seen alive once, a target stays so until some object anywhere is marked for destruction or dies:
    // the weak handle, the target and its object are not read again every frame.
    bool TargetAlive(TweenSlot& s) const {
        if (s.aliveAt == Object::endingsVersion()) return true;
        if (s.TargetGone()) return false;
        s.aliveAt = Object::endingsVersion();
        return true;
    }
    int KillWhere(const std::function<bool(const TweenSlot&)>& pred, bool complete);

  private:
    bool StepInLoop(TweenSlot& s, double t);
    void Capture(TweenSlot& s);
    void Apply(TweenSlot& s, float fraction);
    void SequenceGoto(uint32_t i, double to, bool forwardLoop);
    void MakeWaypoints(TweenSlot& s);
    float NextRandom();  // 0..1
    void Call(uint32_t i, std::function<void()> TweenSlot::*which);
};

// Keeps the pool from recycling slots while callbacks may still be running from them.
struct BusyScope {
    explicit BusyScope(TweenImpl& impl) : impl(impl) { ++impl.busy; }
    ~BusyScope() {
        if (--impl.busy == 0) impl.FlushFrees();
    }
    TweenImpl& impl;
};

}  // namespace platform::detail
