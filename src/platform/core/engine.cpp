/*
 * Runs the game's frame loop and the bookkeeping it needs: the clock, system phases, behaviour
 * hooks and routines. Frame advances the clock, then runs input, pending starts, fixed steps,
 * updates, routines and the later phases in a set order, and destroys and compacts only at the
 * end. Callbacks may add or remove behaviours and routines at nearly any point, so the loops work
 * on fixed counts or snapshots, and removal only marks an entry until a later sweep. The entry
 * points that call out to behaviours make this engine the current one and restore the former one
 * afterwards.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/core/log.h"

namespace platform {
namespace {
Engine* g_current = nullptr;
}

Engine::Engine(EngineSettings settings) : _settings(settings) {
    _time.fixedDeltaTime = settings.fixedDeltaTime;
    // Remembers the engine that was current so that the destructor can hand the role back. The
    // scene is built last, when current() already returns this engine.
    _previous = g_current;
    g_current = this;
    _scene = std::make_unique<Scene>(*this);
}

Engine::~Engine() {
    // The scene goes before the systems: components unregister from physics, audio... as they die.
    Engine* saved = g_current;
    // Components that reach for Engine::current() while they die must get the engine that owns
    // them, even if a newer one is current.
    g_current = this;
    _quitting = true;
    // Cleared before the reset, while scene() still returns a valid scene to teardown code.
    _scene->Clear();
    _scene.reset();
    _routines.clear();
    _systems.clear();
    g_current = saved == this ? _previous : saved;
}

Engine& Engine::current() {
    assert(g_current && "no engine exists");
    return *g_current;
}
Engine* Engine::currentOrNull() {
    return g_current;
}

void Engine::SetScreenSize(int w, int h) {
    if (w <= 0 || h <= 0) return;
    if (w == _settings.screenWidth && h == _settings.screenHeight) return;
    _settings.screenWidth = w;
    _settings.screenHeight = h;
    onScreenResize.Invoke(w, h);
}

void Engine::SetSafeArea(SafeArea a) {
    // Clamped before comparing, so a left inset of -5 over an existing 0 counts as no change and
    // raises no event.
    a = {std::max(a.left, 0), std::max(a.right, 0), std::max(a.top, 0), std::max(a.bottom, 0)};
    if (a == _safeArea) return;
    _safeArea = a;
    onScreenResize.Invoke(_settings.screenWidth, _settings.screenHeight);
}

void Engine::AddSystem(std::type_index type, std::unique_ptr<ISystem> system) {
    // The map only borrows; _systems owns. Sorting moves the owning pointers and not the systems,
    // so these addresses hold. The stable sort keeps systems of equal order in the order they were
    // added.
    _systemsByType[type] = system.get();
    _systems.push_back(std::move(system));
    std::stable_sort(_systems.begin(), _systems.end(),
                     [](const auto& a, const auto& b) { return a->order() < b->order(); });
}

void Engine::RunPhase(Phase phase, float dt) {
    // A snapshot: a system created from inside a phase (and the re-sort that adds it) waits for the next one.
    assert(_systems.size() <= 64 && "more engine systems than a phase snapshot holds");
    ISystem* snapshot[64];
    size_t n = 0;
    for (auto& s : _systems)
        if ((s->phases() & unsigned(phase)) && n < 64) snapshot[n++] = s.get();
    for (size_t i = 0; i < n; ++i) snapshot[i]->OnPhase(phase, dt);
}

void Engine::RegisterBehaviour(Behaviour* b) {
    b->_slot = int(_behaviours.size());
    _behaviours.push_back(b);
}
void Engine::UnregisterBehaviour(Behaviour* b) {
    // A behaviour that isn't in its recorded slot is ignored, so unregistering twice does no harm.
    if (b->_slot < 0 || size_t(b->_slot) >= _behaviours.size() || _behaviours[size_t(b->_slot)] != b) return;
    // The slot is emptied rather than erased: a loop may be walking the list by index, and erasing
    // would make it skip an entry.
    _behaviours[size_t(b->_slot)] = nullptr;
    b->_slot = -1;
    _behavioursDirty = true;
}
// Closes the gaps and renumbers the slots: [A, null, C] becomes [A, C], and C's slot goes from 2
// to 1. It must not run inside a loop over the list.
void Engine::CompactBehaviours() {
    if (!_behavioursDirty) return;
    size_t w = 0;
    for (Behaviour* b : _behaviours)
        if (b) {
            b->_slot = int(w);
            _behaviours[w++] = b;
        }
    _behaviours.resize(w);
    _behavioursDirty = false;
}
void Engine::QueueStart(Behaviour* b) {
    b->_startQueued = true;
    _startQueue.emplace_back(b);
}

template <class F>
void Engine::ForEachBehaviour(F&& f) {
    size_t n = _behaviours.size();  // behaviours created during the loop wait for the next one
    // Indexed because a hook that registers a behaviour may reallocate the vector, which would
    // invalidate iterators.
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = _behaviours[i];
        if (b) f(b);
    }
}

void Engine::Frame(float unscaledDt) {
    Engine* saved = g_current;
    g_current = this;
    TimeState& t = _time;
    t.frameCount++;
    t.unscaledDeltaTime = unscaledDt;
    t.unscaledTime += unscaledDt;
    t.realtime += unscaledDt;
    t.deltaTime = unscaledDt * t.timeScale;
    t.time += t.deltaTime;

    auto runStarts = [this] {
        while (!_startQueue.empty()) {
            // Takes the whole batch out first, since a Start may queue more; the outer loop then
            // starts those in the same pass.
            auto queue = std::move(_startQueue);
            _startQueue.clear();
            for (auto& ref : queue) {
                Behaviour* b = ref.get();
                if (!b) continue;
                b->_startQueued = false;
                if (b->_started || !b->isActiveAndEnabled()) continue;
                // Set before the call, so a second queue entry for the same behaviour is skipped.
                b->_started = true;
                Scene::HookScope hook(*_scene, b->gameObject());
                b->Start();
            }
        }
    };

    RunPhase(Phase::Input, t.deltaTime);

    // Start comes before a behaviour's first FixedUpdate as well as before its first Update.
    runStarts();
    t.fixedAccumulator += t.deltaTime;
    // With the default settings 0.1 / 0.02 allows 5 steps. The small addend keeps a quotient that
    // rounds just below a whole number from losing a step, and the minimum of 1 lets fixed time
    // advance even when the step is longer than the cap.
    int maxSteps = std::max(1, int(std::floor(_settings.maximumDeltaTime / t.fixedDeltaTime + 1e-4)));
    int steps = 0;
    // At 60 frames a second and a 0.02 step, the first frame holds 0.0167 and runs no step; the
    // second holds 0.0333, runs one and carries 0.0133 over. A time scale of zero runs none,
    // whatever is left over.
    while (t.timeScale > 0 && t.fixedAccumulator + 1e-7 >= t.fixedDeltaTime && steps < maxSteps) {
        t.inFixedStep = true;
        t.fixedTime += t.fixedDeltaTime;
        ForEachBehaviour([](Behaviour* b) {
            if (b->isActiveAndEnabled() && b->_started) b->FixedUpdate();
        });
        RunPhase(Phase::Physics, t.fixedDeltaTime);
        t.inFixedStep = false;
        t.fixedAccumulator -= t.fixedDeltaTime;
        ++steps;
    }
    // Time beyond the per-frame cap is dropped rather than owed to later frames.
    if (steps == maxSteps && t.fixedAccumulator >= t.fixedDeltaTime) t.fixedAccumulator = 0;

    // Fixed steps may have queued new behaviours; these start now so that they get this frame's
    // Update.
    runStarts();
    ForEachBehaviour([](Behaviour* b) {
        if (b->isActiveAndEnabled() && b->_started) b->Update();
    });
    RunRoutines();
    RunPhase(Phase::Tweens, t.deltaTime);
    RunPhase(Phase::Animation, t.deltaTime);
    ForEachBehaviour([](Behaviour* b) {
        if (b->isActiveAndEnabled() && b->_started) b->LateUpdate();
    });
    RunPhase(Phase::Render, t.deltaTime);
    RunPhase(Phase::EndOfFrame, t.deltaTime);
    _scene->FlushDestroyed();
    CompactBehaviours();
    g_current = saved;
}

void Engine::RunFrames(int frames, float dt) {
    for (int i = 0; i < frames && !_quitRequested; ++i) Frame(dt);
}

bool Engine::RunUntil(const std::function<bool()>& pred, float maxSeconds, float dt) {
    // Measured in unscaled time, so the limit also works while the time scale is zero.
    double end = _time.unscaledTime + maxSeconds;
    while (!pred()) {
        if (_time.unscaledTime >= end || _quitRequested) return pred();
        Frame(dt);
    }
    return true;
}

template <class F>
void Engine::ForEachActiveBehaviourSafely(F&& f) {
    // Handles, not pointers: a hook may destroy other behaviours.
    std::vector<Ref<Behaviour>> all;
    // Being enabled isn't required: a disabled behaviour on an active object gets the call too.
    for (Behaviour* b : _behaviours)
        if (b) all.emplace_back(b);
    for (auto& r : all)
        if (r && r->gameObject()->activeInHierarchy()) f(r.get());
}

void Engine::ApplicationPause(bool paused) {
    // Several sources may report the same move (a window losing focus and being minimised, a script).
    if (paused == _paused) return;
    Engine* saved = g_current;
    g_current = this;
    // Set before the hooks, so they see the new state and a repeated report from inside one is
    // ignored.
    _paused = paused;
    ForEachActiveBehaviourSafely([paused](Behaviour* b) { b->OnApplicationPause(paused); });
    onApplicationPause.Invoke(paused);
    g_current = saved;
}

void Engine::ApplicationQuit() {
    if (_quitting) return;
    Engine* saved = g_current;
    g_current = this;
    _quitting = true;
    _quitRequested = true;
    ForEachActiveBehaviourSafely([](Behaviour* b) { b->OnApplicationQuit(); });
    g_current = saved;
}

RoutineId Engine::AddDelay(Behaviour* owner, float delay, std::function<void()> fn, bool realtime,
                           std::string name, float repeatRate) {
    Routine r;
    r.id = _nextRoutine++;
    r.owner = owner;
    r.ref = Ref<Behaviour>(owner);
    // Records the owner's generation. Hiding the object raises that number, which lets RunRoutines
    // drop this routine even if the object is shown again first. A routine without an owner skips
    // these checks.
    r.generation = owner ? owner->_routineGeneration : 0;
    r.startFrame = _time.frameCount;
    r.start = realtime ? _time.realtime : _time.time;
    r.delay = std::max(0.f, delay);
    r.repeatRate = repeatRate;
    r.realtime = realtime;
    r.perFrame = false;
    r.dead = false;
    r.name = std::move(name);
    r.fn = std::move(fn);
    _routines.push_back(std::move(r));
    return _routines.back().id;
}

RoutineId Engine::AddRoutine(Behaviour* owner, std::function<RoutineStep()> step) {
    Routine r;
    r.id = _nextRoutine++;
    r.owner = owner;
    r.ref = Ref<Behaviour>(owner);
    r.generation = owner ? owner->_routineGeneration : 0;
    r.startFrame = _time.frameCount;
    r.start = _time.time;
    r.delay = 0;
    r.repeatRate = -1;
    r.realtime = false;
    r.perFrame = true;
    r.dead = false;
    r.step = std::move(step);
    _routines.push_back(std::move(r));
    return _routines.back().id;
}

void Engine::StopRoutine(RoutineId id) {
    // Only marked, because the call may come from a callback while RunRoutines is walking the
    // list.
    for (auto& r : _routines)
        if (r.id == id) r.dead = true;
}
void Engine::StopRoutines(const Behaviour* owner, std::string_view name, bool namedOnly) {
    for (auto& r : _routines) {
        if (r.owner != owner || r.dead) continue;
        // Plain delays and per-frame routines have no name, so namedOnly spares them; an empty
        // `name` matches any.
        if (namedOnly && r.name.empty()) continue;
        if (!name.empty() && r.name != name) continue;
        r.dead = true;
    }
}
bool Engine::HasRoutine(const Behaviour* owner, std::string_view name, bool namedOnly) const {
    for (auto& r : _routines) {
        // The handle is checked as well as the address, since a new behaviour may be allocated
        // where a destroyed one was.
        if (r.owner != owner || r.dead || !r.ref) continue;
        if (namedOnly && r.name.empty()) continue;
        if (!name.empty() && r.name != name) continue;
        return true;
    }
    return false;
}
size_t Engine::routineCount() const {
    size_t n = 0;
    for (auto& r : _routines) n += r.dead ? 0 : 1;
    return n;
}

void Engine::RunRoutines() {
    // Routines added by callbacks lie beyond this count and wait for a later pass.
    size_t n = _routines.size();
    for (size_t i = 0; i < n; ++i) {
        Routine& r = _routines[i];
        if (r.dead) continue;
        if (r.owner) {
            Behaviour* b = r.ref.get();
            if (!b || b->_routineGeneration != r.generation || !b->gameObject()->activeInHierarchy()) {
                r.dead = true;
                continue;
            }
        }
        if (r.startFrame == _time.frameCount) continue;  // never inside the frame that started it
        if (r.perFrame) {
            // Runs a copy on each frame, so a step has to keep changing state outside its by-value
            // captures.
            auto step = r.step;
            if (step() == RoutineStep::Done) _routines[i].dead = true;
            continue;
        }
        double now = r.realtime ? _time.realtime : _time.time;
        if (now - r.start + 1e-6 < r.delay) continue;
        if (r.repeatRate < 0) {
            // Marked before the call, so IsInvoking inside the callback no longer counts this one.
            r.dead = true;
            auto fn = std::move(r.fn);
            fn();
        } else {
            // Advances from the due time and not from now, so lateness doesn't add up: due at 11
            // with rate 0.5, a call made at 11.02 is still followed by one due at 11.5. Each pass
            // makes at most one call, so a long frame is caught up over the next ones.
            r.start += r.delay;
            r.delay = r.repeatRate;
            auto fn = r.fn;
            fn();
        }
    }
    // Dead entries go only here, after the loop, so the indices above stay valid.
    std::erase_if(_routines, [](const Routine& r) { return r.dead; });
}

}  // namespace platform
