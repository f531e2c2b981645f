#pragma once
// Behaviour: a scripted component with per-frame hooks, physics callbacks, routines and named methods.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/component.h"

namespace platform {

class Collider;
struct Collision;

enum class RoutineStep { Continue, Done };
using RoutineId = uint64_t;

class Behaviour : public Component {
  public:
    // Out of line, so that a behaviour's class does not compile the teardown of these members in every file
    // that creates one.
    ~Behaviour() override;
    bool isBehaviour() const override { return true; }

    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerStay(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionStay(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}

    // Routines belong to this behaviour: they end for good when it is destroyed or its object goes
    // inactive, and never run inside the call that starts them.
    // Calls fn once after `delay` seconds of game time (or real time).
    RoutineId CallLater(float delay, std::function<void()> fn, bool realtime = false);
    // Calls step once per frame, from the next frame on, until it returns Done.
    RoutineId StartRoutine(std::function<RoutineStep()> step);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // Named invocation of a bound method, in game time.
    void Invoke(std::string_view method, float time);
    void InvokeRepeating(std::string_view method, float time, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking(std::string_view method) const;
    bool IsInvoking() const;

    // Methods reachable by name (Invoke, animation events, SendMessage).
    void BindMethod(std::string name, std::function<void()> fn);
    bool HasMethod(std::string_view name) const;
    bool CallMethod(std::string_view name);

    bool started() const { return _started; }
    uint32_t routineGeneration() const { return _routineGeneration; }

    void OnHierarchyActiveChanged(bool active) override;

  private:
    friend class Engine;
    friend class Scene;
    std::vector<std::pair<std::string, std::function<void()>>> _methods;
    bool _started = false;
    bool _startQueued = false;
    uint32_t _routineGeneration = 0;
    int _slot = -1;  // index in the engine's behaviour list
};

}  // namespace platform
