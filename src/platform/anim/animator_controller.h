#pragma once
// Animator controllers: the data an Animator plays — parameters, states with key-framed clips on child
// transforms and animation events, and the transitions between states. Loaded from JSON
// (docs/animation-format.md), by Resources from assets/Animators/ or built in code.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/data/json_fwd.h"
#include "platform/data/resources.h"

namespace platform {

enum class CurveProperty { Position, Rotation, Scale };  // local values of the bound transform

struct Keyframe {
    float time = 0;
    glm::vec3 value{0};  // rotation: Euler degrees (z, then x, then y)
};

// One property of one transform over time, linear between keys (or held until the next with `step`).
struct TransformCurve {
    std::string path;  // below the animator's object ("Body/FootL"); "" is the animator's own transform
    CurveProperty property = CurveProperty::Position;
    bool step = false;
    std::vector<Keyframe> keys;        // ordered by time
    std::vector<glm::quat> rotations;  // rotation curves: the keys as quaternions, filled by Prepare()

    glm::vec3 SampleVector(float t) const;    // position and scale
    glm::quat SampleRotation(float t) const;  // rotation, shortest way between keys
    void Prepare();                           // sorts the keys and fills `rotations`
};

// A call to a method by name (GameObject::SendMessage on the animator's object) at a time of the clip.
struct AnimationEvent {
    float time = 0;
    std::string function;
};

struct AnimationClip {
    std::string name;
    float length = 1;  // seconds; at least the last key's time
    bool loop = false;
    std::vector<TransformCurve> curves;
    std::vector<AnimationEvent> events;  // ordered by time, each within [0, length]
};

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultValue = 0;  // bools and ints as 0/1 and whole numbers
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    int parameter = -1;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct AnimatorState {
    std::string name;
    int clip = -1;  // index into clips, -1: an empty state (holds the pose, fires nothing)
    float speed = 1;
    int speedParameter = -1;  // a float parameter multiplying the speed, -1: none
};

struct AnimatorTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState;
    int to = 0;
    std::vector<AnimatorCondition> conditions;  // all must hold; triggers among them are consumed
    bool hasExitTime = false;
    float exitTime = 1;                // normalised time of the source state
    float duration = 0;                // seconds of cross-fade
    float offset = 0;                  // normalised start time in the destination
    bool canTransitionToSelf = false;  // any-state transitions only
};

class AnimatorController : public Asset {
  public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimationClip> clips;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  // in priority order
    int defaultState = 0;

    int FindState(std::string_view name) const;      // -1 when none
    int FindParameter(std::string_view name) const;  // -1 when none
    int FindClip(std::string_view name) const;

    // Builds a controller from its JSON description. Faulty entries are logged ("anim" category, naming
    // `what`) and left out; a description without states gives null.
    static std::shared_ptr<AnimatorController> FromJson(const Json& j, std::string_view what);
};

}  // namespace platform
