/*
 * Gives a behaviour its timers, per-frame routines and methods callable by name. The routines live
 * in the current engine, tagged with their owner, and this code only forwards requests to it.
 * Named invocations are delays that carry the method's name, which is how cancelling and querying
 * tell them from plain CallLater delays.
 */
#include "platform/core/behaviour.h"

#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/core/log.h"

namespace platform {

Behaviour::~Behaviour() = default;

// The empty name keeps this delay out of reach of CancelInvoke; the negative rate means it fires
// once.
RoutineId Behaviour::CallLater(float delay, std::function<void()> fn, bool realtime) {
    return Engine::current().AddDelay(this, delay, std::move(fn), realtime, "", -1.f);
}
RoutineId Behaviour::StartRoutine(std::function<RoutineStep()> step) {
    return Engine::current().AddRoutine(this, std::move(step));
}
void Behaviour::StopRoutine(RoutineId id) {
    Engine::current().StopRoutine(id);
}
// No name filter and not limited to named entries, so pending Invoke calls end too.
void Behaviour::StopAllRoutines() {
    Engine::current().StopRoutines(this, "", false);
}

void Behaviour::Invoke(std::string_view method, float time) {
    PLOG_FAIL_COND(!HasMethod(method), "core",
                   "Invoke: '" << gameObject()->name() << "' has no method '" << method << "'");
    std::string name(method);
    // The callback owns a copy of the name and looks the method up when it fires, so a method
    // rebound in the meantime runs in its new form.
    Engine::current().AddDelay(
        this, time, [this, name] { CallMethod(name); }, false, name, -1.f);
}
void Behaviour::InvokeRepeating(std::string_view method, float time, float repeatRate) {
    PLOG_FAIL_COND(!HasMethod(method), "core",
                   "InvokeRepeating: '" << gameObject()->name() << "' has no method '" << method << "'");
    std::string name(method);
    // A negative rate would mean "once", so zero and below become 0, which repeats every frame.
    // Time 2 with rate 0.5 falls due at 2, 2.5, 3 seconds.
    Engine::current().AddDelay(
        this, time, [this, name] { CallMethod(name); }, false, name, repeatRate > 0 ? repeatRate : 0.f);
}
void Behaviour::CancelInvoke() {
    Engine::current().StopRoutines(this, "", true);
}
// An empty name filters nothing and cancels every named invocation of this behaviour.
void Behaviour::CancelInvoke(std::string_view method) {
    Engine::current().StopRoutines(this, method, true);
}
bool Behaviour::IsInvoking(std::string_view method) const {
    return Engine::current().HasRoutine(this, method, true);
}
bool Behaviour::IsInvoking() const {
    return Engine::current().HasRoutine(this, "", true);
}

// Binding a name again replaces its function, so each name occurs once in the list.
void Behaviour::BindMethod(std::string name, std::function<void()> fn) {
    for (auto& [n, f] : _methods)
        if (n == name) {
            f = std::move(fn);
            return;
        }
    _methods.emplace_back(std::move(name), std::move(fn));
}
bool Behaviour::HasMethod(std::string_view name) const {
    for (auto& [n, f] : _methods)
        if (n == name) return true;
    return false;
}
bool Behaviour::CallMethod(std::string_view name) {
    for (auto& [n, f] : _methods)
        if (n == name) {
            auto fn = f;  // the method may rebind itself
            fn();
            return true;
        }
    return false;
}

void Behaviour::OnHierarchyActiveChanged(bool active) {
    // Hiding the object ends its routines for good: a hidden screen or effect must not act later.
    if (!active) ++_routineGeneration;
}

}  // namespace platform
