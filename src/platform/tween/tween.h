#pragma once
// Tweens: values animated over time (transform pose, colours, fills, slider values, any float) with easing,
// loops, delays, callbacks and sequences, advanced by the engine's Tweens phase (see TweenSystem).
//
//   Tween::Move(map, {0, -7, 0}, 1.f);                                    // default ease of TweenSettings
//   Tween::Jump(bomb, goal, 12.f, 1, 1.25f).SetEase(Ease::Linear).OnComplete([=] { ... });
//   Tween::Scale(shield, 16.f, 0.5f).SetLoops(-1, LoopType::Yoyo);
//   Tween::Fade(image, 0.f, 0.5f).SetEase(Ease::Linear);                  // any Object with
//   color()/SetColor() Tween::KillTweensOf(map, /*complete=*/false);
//
// Start values are read when a tween starts (after its delay), so a tween towards "current x, -7, current z"
// moves from wherever the target is then. A tween's target is held through its handle (Ref): once the target
// is destroyed the tween does nothing more and runs none of its callbacks. Handles are small and copyable;
// once their tween completed or was killed every operation on them does nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/mathutil.h"
#include "platform/core/object.h"
#include "platform/tween/ease.h"

namespace platform {

class Transform;

enum class LoopType {
    Restart,  // every loop starts again from the start value
    Yoyo,     // every other loop plays backwards
};

enum class ShakeRandomness {
    Full,      // each swing turns up to `randomness` degrees off the way back and has a random reach
    Harmonic,  // half the angular spread and full reach on every swing: a more regular wobble
};

namespace detail {
struct TweenImpl;
struct TweenSlot;
struct TweenFactory;
}  // namespace detail

// Operations shared by tweens and sequences; every one does nothing on an ended tween.
class TweenHandle {
  public:
    TweenHandle() = default;

    bool IsActive() const;   // not yet completed or killed
    bool IsPlaying() const;  // active, started (past its delay) and not paused
    explicit operator bool() const { return IsActive(); }
    // Stops the tween. With complete, it first jumps to its end value and runs its completion callback.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    void Pause();
    void Play();
    // One loop's length in seconds (a sequence: its children laid out); delay not included.
    float Duration() const;
    // Seconds played since creation, delay included.
    float Elapsed() const;

  protected:
    friend class Sequence;
    friend struct detail::TweenImpl;
    friend struct detail::TweenFactory;
    detail::TweenSlot* Slot() const;
    void DoSetEase(Ease ease, float overshoot, float period);
    void DoSetLoops(int loops, LoopType type);
    void DoSetDelay(float seconds);
    void DoSetUpdate(bool unscaledTime);
    void DoSetTarget(Object* target);
    void DoSetSnapping(bool snapping);
    enum class Callback { Start, Update, StepComplete, Complete };
    void DoSetCallback(Callback which, std::function<void()> fn);

    std::weak_ptr<detail::TweenImpl> _impl;
    uint32_t _index = 0;
    uint32_t _gen = 0;
};

// The fluent setters, returning the handle's own type so calls chain on tweens and sequences alike.
template <class Self>
class FluentTween : public TweenHandle {
  public:
    // overshoot: back curves' overshoot, elastic curves' amplitude; period: elastic curves' period.
    Self& SetEase(Ease ease, float overshoot = kDefaultOvershoot, float period = 0.f) {
        DoSetEase(ease, overshoot, period);
        return Me();
    }
    // loops: how many times it plays in all (1: once, -1: for ever).
    Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
        DoSetLoops(loops, type);
        return Me();
    }
    Self& SetDelay(float seconds) {
        DoSetDelay(seconds);
        return Me();
    }
    // true: real time, running while the time scale is 0; false (default): game time.
    Self& SetUpdate(bool unscaledTime) {
        DoSetUpdate(unscaledTime);
        return Me();
    }
    // Binds the tween to an object's lifetime and makes KillTweensOf / IsTweening find it by that object.
    Self& SetTarget(Object* target) {
        DoSetTarget(target);
        return Me();
    }
    // Rounds every written component to a whole number.
    Self& SetSnapping(bool snapping) {
        DoSetSnapping(snapping);
        return Me();
    }
    Self& OnStart(std::function<void()> fn) {  // once, when its delay has passed
        DoSetCallback(Callback::Start, std::move(fn));
        return Me();
    }
    Self& OnUpdate(std::function<void()> fn) {  // after every update of the value
        DoSetCallback(Callback::Update, std::move(fn));
        return Me();
    }
    Self& OnStepComplete(std::function<void()> fn) {  // at the end of every loop
        DoSetCallback(Callback::StepComplete, std::move(fn));
        return Me();
    }
    Self& OnComplete(std::function<void()> fn) {  // once, at the end of the last loop
        DoSetCallback(Callback::Complete, std::move(fn));
        return Me();
    }

  private:
    Self& Me() { return static_cast<Self&>(*this); }
};

class Tween : public FluentTween<Tween> {
  public:
    Tween() = default;

    // Transform tweens; the transform is the target.
    static Tween Move(Transform* t, glm::vec3 to, float duration, bool snapping = false);
    static Tween LocalMove(Transform* t, glm::vec3 to, float duration, bool snapping = false);
    // Moves to `to` while hopping numJumps times; each hop peaks jumpPower above the straight path at its
    // middle in time. The ease shapes the travel along the path, not the hops.
    static Tween Jump(Transform* t, glm::vec3 to, float jumpPower, int numJumps, float duration,
                      bool snapping = false);
    static Tween LocalJump(Transform* t, glm::vec3 to, float jumpPower, int numJumps, float duration,
                           bool snapping = false);
    static Tween Scale(Transform* t, float to, float duration);  // local scale, every axis
    static Tween Scale(Transform* t, glm::vec3 to, float duration);
    // Turns along the shortest way to the rotation of these Euler angles (degrees, z then x then y).
    static Tween Rotate(Transform* t, glm::vec3 eulerDegrees, float duration);
    static Tween LocalRotate(Transform* t, glm::vec3 eulerDegrees, float duration);
    // Jitters the local position about its start: vibrato swings per second, each turning up to
    // `randomness` degrees (0..180) away from straight back; with fadeOut the reach shrinks to nothing.
    // Ends exactly at its start. Shakes are linear unless an ease is named (the default ease does not apply).
    static Tween ShakePosition(Transform* t, float duration, glm::vec3 strength, int vibrato = 10,
                               float randomness = 90, bool snapping = false, bool fadeOut = true,
                               ShakeRandomness mode = ShakeRandomness::Full);
    static Tween ShakePosition(Transform* t, float duration, float strength = 1, int vibrato = 10,
                               float randomness = 90, bool snapping = false, bool fadeOut = true,
                               ShakeRandomness mode = ShakeRandomness::Full) {
        return ShakePosition(t, duration, glm::vec3(strength), vibrato, randomness, snapping, fadeOut, mode);
    }

    // Targets with members: anything with anchoredPosition()/SetAnchoredPosition(glm::vec2) (a UI rect),
    // color()/SetColor(Color) or a public `color` (images, texts, materials), fillAmount()/SetFillAmount()
    // (filled images), value()/SetValue() (sliders). When T is an Object it becomes the tween's target.
    template <class T>
    static Tween ShakeAnchorPos(T* target, float duration, glm::vec2 strength, int vibrato = 10,
                                float randomness = 90, bool snapping = false, bool fadeOut = true,
                                ShakeRandomness mode = ShakeRandomness::Full);
    template <class T>
    static Tween ShakeAnchorPos(T* target, float duration, float strength = 100, int vibrato = 10,
                                float randomness = 90, bool snapping = false, bool fadeOut = true,
                                ShakeRandomness mode = ShakeRandomness::Full) {
        return ShakeAnchorPos(target, duration, glm::vec2(strength), vibrato, randomness, snapping, fadeOut,
                              mode);
    }
    template <class T>
    static Tween ColorTo(T* target, platform::Color to, float duration);
    template <class T>
    static Tween Fade(T* target, float alpha, float duration);  // the colour's alpha only
    template <class T>
    static Tween FillAmount(T* target, float to, float duration);
    template <class T>
    static Tween Value(T* target, float to, float duration, bool snapping = false);

    // Generic tweens through a getter and a setter (start value read from the getter when it starts).
    static Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
    static Tween To(std::function<glm::vec2()> get, std::function<void(glm::vec2)> set, glm::vec2 end,
                    float duration);
    static Tween To(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, glm::vec3 end,
                    float duration);
    static Tween To(std::function<platform::Color()> get, std::function<void(platform::Color)> set,
                    platform::Color end, float duration);
    // A float from `from` to `to`, handed to onValue on every update (no target).
    static Tween Float(float from, float to, float duration, std::function<void(float)> onValue);
    // Calls fn once after `delay` seconds (game time, or real time with unscaledTime).
    static Tween DelayedCall(float delay, std::function<void()> fn, bool unscaledTime = false);

    // Kills the active tweens whose target is `target` (top-level ones: a tween inside a sequence belongs
    // to the sequence). With complete they jump to their end and run their completion. Returns how many.
    static int KillTweensOf(const Object* target, bool complete = false);
    static bool IsTweening(const Object* target);
    static int KillAll(bool complete = false);

  private:
    friend struct detail::TweenImpl;
    // Internal entry for member-based targets: a component-wise tween of up to 4 floats.
    static Tween Generic(Object* target, int components, std::function<glm::vec4()> get,
                         std::function<void(const glm::vec4&)> set, glm::vec4 end, float duration);
    static Tween GenericShake(Object* target, std::function<glm::vec4()> get,
                              std::function<void(const glm::vec4&)> set, float duration, glm::vec3 strength,
                              int vibrato, float randomness, bool snapping, bool fadeOut,
                              ShakeRandomness mode);
};

// Tweens laid out on one timeline and played as one. The sequence drives the tweens put into it: control
// the sequence, not them. A child's delay counts as lead-in inside the sequence; its loops are played in its
// slot (endless child loops count as one).
class Sequence : public FluentTween<Sequence> {
  public:
    Sequence() = default;
    static Sequence Create();

    Sequence& Append(const TweenHandle& t);                // after everything so far
    Sequence& Join(const TweenHandle& t);                  // at the start of the last appended or joined one
    Sequence& Insert(float atTime, const TweenHandle& t);  // at a time, the end not moved before it
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float atTime, std::function<void()> fn);

  private:
    void Add(double at, const TweenHandle& t, bool setsJoinPoint);
};

// ---- member-based targets ----------------------------------------------------------------------------
namespace detail {
template <class T>
Object* AsObject(T* t) {
    if constexpr (std::is_base_of_v<Object, T>)
        return t;
    else
        return nullptr;
}
template <class T>
platform::Color GetColor(T* t) {
    if constexpr (requires { t->color(); })
        return t->color();
    else
        return t->color;
}
template <class T>
void SetColor(T* t, const platform::Color& c) {
    if constexpr (requires { t->SetColor(c); })
        t->SetColor(c);
    else
        t->color = c;
}
inline glm::vec4 ToVec(const platform::Color& c) {
    return {c.r, c.g, c.b, c.a};
}
inline platform::Color ToColor(const glm::vec4& v) {
    return {v.x, v.y, v.z, v.w};
}
}  // namespace detail

template <class T>
Tween Tween::ShakeAnchorPos(T* target, float duration, glm::vec2 strength, int vibrato, float randomness,
                            bool snapping, bool fadeOut, ShakeRandomness mode) {
    return GenericShake(
        detail::AsObject(target),
        [target] {
            glm::vec2 p = target->anchoredPosition();
            return glm::vec4(p, 0, 0);
        },
        [target](const glm::vec4& v) { target->SetAnchoredPosition(glm::vec2(v)); }, duration,
        glm::vec3(strength, 0), vibrato, randomness, snapping, fadeOut, mode);
}

template <class T>
Tween Tween::ColorTo(T* target, platform::Color to, float duration) {
    return Generic(
        detail::AsObject(target), 4, [target] { return detail::ToVec(detail::GetColor(target)); },
        [target](const glm::vec4& v) { detail::SetColor(target, detail::ToColor(v)); }, detail::ToVec(to),
        duration);
}

template <class T>
Tween Tween::Fade(T* target, float alpha, float duration) {
    return Generic(
        detail::AsObject(target), 1, [target] { return glm::vec4(detail::GetColor(target).a, 0, 0, 0); },
        [target](const glm::vec4& v) {
            platform::Color c = detail::GetColor(target);
            c.a = v.x;
            detail::SetColor(target, c);
        },
        glm::vec4(alpha, 0, 0, 0), duration);
}

template <class T>
Tween Tween::FillAmount(T* target, float to, float duration) {
    return Generic(
        detail::AsObject(target), 1, [target] { return glm::vec4(target->fillAmount(), 0, 0, 0); },
        [target](const glm::vec4& v) { target->SetFillAmount(v.x); }, glm::vec4(to, 0, 0, 0), duration);
}

template <class T>
Tween Tween::Value(T* target, float to, float duration, bool snapping) {
    Tween t = Generic(
        detail::AsObject(target), 1, [target] { return glm::vec4(target->value(), 0, 0, 0); },
        [target](const glm::vec4& v) { target->SetValue(v.x); }, glm::vec4(to, 0, 0, 0), duration);
    t.SetSnapping(snapping);
    return t;
}

}  // namespace platform
