#pragma once
// Engine: the scene, the clock and the frame loop; engine systems (physics, tweens, ...) plug into phases.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/event.h"
#include "platform/core/scene.h"

namespace platform {

// Phases of a frame that systems can join, in frame order.
enum class Phase : unsigned {
    Input = 1u << 0,       // before anything else in the frame
    Physics = 1u << 1,     // once per fixed step, after every FixedUpdate
    Tweens = 1u << 2,      // after Update and routines
    Animation = 1u << 3,   // after tweens
    Render = 1u << 4,      // after LateUpdate
    EndOfFrame = 1u << 5,  // after render, before deferred destruction
};

class ISystem {
  public:
    virtual ~ISystem() = default;
    virtual unsigned phases() const = 0;  // a mask of Phase bits
    // dt: the fixed step inside Physics, the frame's delta time otherwise.
    virtual void OnPhase(Phase phase, float dt) = 0;
    // Order among systems of the same phase (lower first).
    virtual int order() const { return 0; }
};

// The part of the screen nothing covers (a notch, rounded corners, the system's bars), as insets in pixels
// from each edge; root interface canvases lay out inside it.
struct SafeArea {
    int left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const SafeArea&) const = default;
};

struct EngineSettings {
    int screenWidth = 540;
    int screenHeight = 1170;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 0.1f;  // at most this much game time of fixed steps per frame
    bool headless = true;
};

struct TimeState {
    double time = 0, unscaledTime = 0, realtime = 0, fixedTime = 0;
    float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1;
    float fixedDeltaTime = 0.02f;
    double fixedAccumulator = 0;
    bool inFixedStep = false;
    uint64_t frameCount = 0;
};

class Engine {
  public:
    explicit Engine(EngineSettings settings = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine that static helpers (Time, GameObject::Create, Destroy...) act on: the newest alive.
    static Engine& current();
    static Engine* currentOrNull();

    Scene& scene() { return *_scene; }
    TimeState& time() { return _time; }
    const EngineSettings& settings() const { return _settings; }

    // One frame of the loop. unscaledDt: real seconds since the previous frame (fixed in headless runs).
    void Frame(float unscaledDt);
    void RunFrames(int frames, float dt = 1.f / 60.f);
    // Runs frames until pred() is true or maxSeconds of unscaled time passed; returns pred().
    bool RunUntil(const std::function<bool()>& pred, float maxSeconds, float dt = 1.f / 60.f);

    template <class T>
    T& System() {
        auto it = _systemsByType.find(std::type_index(typeid(T)));
        if (it != _systemsByType.end()) return *static_cast<T*>(it->second);
        auto owned = std::make_unique<T>(*this);
        T* raw = owned.get();
        AddSystem(std::type_index(typeid(T)), std::move(owned));
        return *raw;
    }
    template <class T>
    T* FindSystem() {
        auto it = _systemsByType.find(std::type_index(typeid(T)));
        return it == _systemsByType.end() ? nullptr : static_cast<T*>(it->second);
    }

    // Application events: reach every active behaviour. A pause is the application going to the
    // background (the app loop then runs no frames: no game time, no physics) and is reported once,
    // however many sources report it.
    void ApplicationPause(bool paused);
    // Raised after the behaviours heard of a pause or resume (engine systems such as audio follow it).
    Event<bool> onApplicationPause;
    void ApplicationQuit();
    // The system is short of memory (a phone warns before it ends background apps): caches listening
    // here let go of what nothing uses.
    void ApplicationLowMemory() { onLowMemory.Invoke(); }
    Event<> onLowMemory;
    bool isQuitting() const { return _quitting; }
    bool isPaused() const { return _paused; }
    // Set by quit requests (script, window close); the app loop stops after the frame.
    bool quitRequested() const { return _quitRequested; }
    void RequestQuit() { _quitRequested = true; }

    int screenWidth() const { return _settings.screenWidth; }
    int screenHeight() const { return _settings.screenHeight; }
    void SetScreenSize(int w, int h);
    const SafeArea& safeArea() const { return _safeArea; }
    // Insets below zero are taken as zero; a change is announced as a resize.
    void SetSafeArea(SafeArea insets);
    Event<int, int> onScreenResize;

    // Internal: behaviour and routine bookkeeping.
    void RegisterBehaviour(Behaviour* b);
    void UnregisterBehaviour(Behaviour* b);
    void QueueStart(Behaviour* b);
    RoutineId AddDelay(Behaviour* owner, float delay, std::function<void()> fn, bool realtime,
                       std::string name, float repeatRate);
    RoutineId AddRoutine(Behaviour* owner, std::function<RoutineStep()> step);
    void StopRoutine(RoutineId id);
    void StopRoutines(const Behaviour* owner, std::string_view name, bool namedOnly);
    bool HasRoutine(const Behaviour* owner, std::string_view name, bool namedOnly) const;
    size_t routineCount() const;

  private:
    SafeArea _safeArea;
    struct Routine {
        RoutineId id;
        Behaviour* owner;
        Ref<Behaviour> ref;
        uint32_t generation;
        uint64_t startFrame;
        double start;  // on the routine's clock
        float delay;
        float repeatRate;  // < 0: once
        bool realtime;
        bool perFrame;
        bool dead;
        std::string name;  // named invocations only
        std::function<void()> fn;
        std::function<RoutineStep()> step;
    };
    void AddSystem(std::type_index type, std::unique_ptr<ISystem> system);
    void RunPhase(Phase phase, float dt);
    void RunRoutines();
    void CompactBehaviours();
    template <class F>
    void ForEachBehaviour(F&& f);
    template <class F>
    void ForEachActiveBehaviourSafely(F&& f);

    EngineSettings _settings;
    TimeState _time;
    std::unique_ptr<Scene> _scene;
    std::vector<std::unique_ptr<ISystem>> _systems;
    std::unordered_map<std::type_index, ISystem*> _systemsByType;
    std::vector<Behaviour*> _behaviours;  // null slots are compacted between loops
    bool _behavioursDirty = false;
    std::vector<Ref<Behaviour>> _startQueue;
    std::deque<Routine> _routines;  // stable references while callbacks add more
    RoutineId _nextRoutine = 1;
    bool _quitting = false, _paused = false, _quitRequested = false;
    Engine* _previous = nullptr;
};

}  // namespace platform
