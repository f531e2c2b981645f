#pragma once
// Animator: plays an AnimatorController on its object — parameters (flags, triggers, numbers), the
// current state with its clip on child transforms, cross-fades, and animation events sent as messages.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animator_controller.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"

namespace platform {

class Transform;

struct AnimatorStateInfo {
    std::string_view name;     // empty without a controller
    float normalizedTime = 0;  // loops counted: 2.25 is a quarter into the third loop
    float length = 0;          // seconds of the clip
    bool loop = false;
    bool IsName(std::string_view n) const { return !name.empty() && name == n; }
};

class Animator final : public Component {
  public:
    // Multiplies the playing speed of every state; negative plays backwards (events fire when crossed).
    float speed = 1;
    // true: real time, running while the time scale is 0; false (default): game time.
    bool unscaledTime = false;

    const std::shared_ptr<AnimatorController>& controller() const { return _controller; }
    // Sets the controller and rebinds (default state, parameters at their defaults).
    void SetController(std::shared_ptr<AnimatorController> controller);

    // Parameters by name. Unknown names and wrong types are logged once per name and ignored.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    // A trigger stays set until a transition that tests it fires (which consumes it) or ResetTrigger.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    // Jumps to a state at once, without a cross-fade; unknown names are logged and ignored.
    void Play(std::string_view state, float normalizedTime = 0);
    // Finds the animated transforms again (after the hierarchy changed) and restarts from the default
    // state with every parameter at its default. Every transform it has animated is put back in the pose
    // it had when first bound, so a pose that the default state does not key (a fall) does not stay.
    void Rebind();

    AnimatorStateInfo GetCurrentStateInfo() const;
    AnimatorStateInfo GetNextStateInfo() const;  // the state faded to; empty when not in a transition
    bool IsInTransition() const { return _next >= 0; }

    // Called by the AnimatorSystem each frame with the frame's delta time.
    void Advance(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    struct Layer {
        int state = -1;
        double time = 0;      // seconds into the state, loops not wrapped
        double prevTime = 0;  // before the last step
    };
    int Param(std::string_view name, AnimatorParameterType type, const char* op) const;
    float StateSpeed(int state) const;
    // Moves a layer on by `step` seconds of state time, sending the events crossed. False when an event
    // handler restarted the animator (Play, Rebind, a new controller) or destroyed it.
    bool Step(Layer& layer, double step);
    void Transitions();
    void Bind();
    bool Conditions(const AnimatorTransition& t) const;
    void Pose(const Layer& layer, float weight);
    float NormalizedTime(const Layer& layer) const;
    const AnimationClip* ClipOf(int state) const;

    std::shared_ptr<AnimatorController> _controller;
    std::vector<float> _values;                       // one per parameter; triggers and bools as 0/1
    std::vector<std::vector<Ref<Transform>>> _bound;  // [clip][curve]
    Layer _current;
    Layer _nextLayer;
    int _next = -1;
    float _fadeElapsed = 0, _fadeDuration = 0;
    uint32_t _epoch = 0;  // grows with every restart, so event loops notice one
    mutable std::vector<std::string> _warned;
    struct RestPose {
        Ref<Transform> transform;
        glm::vec3 position, scale;
        glm::quat rotation;
    };
    std::vector<RestPose> _rest;  // each animated transform's local pose when first bound
};

// The engine system that advances every enabled Animator in the Animation phase.
class AnimatorSystem final : public ISystem {
  public:
    explicit AnimatorSystem(Engine& engine) : _engine(engine) {}
    unsigned phases() const override { return unsigned(Phase::Animation); }
    void OnPhase(Phase phase, float dt) override;

    void Add(Animator* a);
    void Remove(Animator* a);
    size_t count() const;

  private:
    Engine& _engine;
    std::vector<Animator*> _animators;  // null slots compacted after each pass
    bool _iterating = false;
};

}  // namespace platform
