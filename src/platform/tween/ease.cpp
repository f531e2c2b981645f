/*
 * Turns a point in time into an eased fraction and converts curves to and from their names.
 * Evaluate pins both ends, then picks a formula. Each in-out curve except sine is built by InOut
 * from an in curve, so both halves keep the same shape. Nothing here holds state, and the name
 * table is tied to the Ease enum by position alone.
 */
#include "platform/tween/ease.h"

#include <array>
#include <cmath>

namespace platform {
namespace {
constexpr float kPi = 3.14159265358979f;

// The arcs are one parabola shifted so that neighbours meet at exactly 1. n is d squared, so the
// first arc reaches 1 at t = 1/d. The second bottoms out at 0.75 at 1.5/d and is back at 1 at 2/d,
// because n * (0.5/d)^2 is 0.25. Changing one constant alone breaks the joins.
float OutBounce(float t) {
    // Four parabolic arcs of falling height.
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float InElastic(float t, float amplitude, float period) {
    if (period <= 0) period = 0.3f;
    float s;
    // asin has no value for arguments above 1, so a smaller amplitude is raised to 1, where the
    // phase shift is a quarter period. Either shift makes the sine equal -1/amplitude at t = 1, so
    // the curve lands on 1.
    if (amplitude < 1) {
        amplitude = 1;
        s = period / 4;
    } else {
        s = period / (2 * kPi) * std::asin(1 / amplitude);
    }
    t -= 1;
    return -(amplitude * std::pow(2.f, 10 * t) * std::sin((t - s) * (2 * kPi) / period));
}

float OutElastic(float t, float amplitude, float period) {
    return 1 - InElastic(1 - t, amplitude, period);
}

// In-out from an in curve: first half is the in curve compressed, second half its mirror.
template <class F>
float InOut(float t, F in) {
    // With a squared in curve, t = 0.25 gives 0.25 * 0.5 = 0.125 and t = 0.75 gives 1 - 0.125 =
    // 0.875. Both halves meet at 0.5.
    return t < 0.5f ? in(t * 2) * 0.5f : 1 - in((1 - t) * 2) * 0.5f;
}

float Power(float t, int n) {
    float r = t;
    for (int i = 1; i < n; ++i) r *= t;
    return r;
}

// Entry i names the enumerator of value i, so a new curve must go at the same place here and in
// Ease.
constexpr std::array<std::string_view, 32> kNames = {
    "Unset",        "Linear",    "InSine",     "OutSine",    "InOutSine", "InQuad",    "OutQuad",
    "InOutQuad",    "InCubic",   "OutCubic",   "InOutCubic", "InQuart",   "OutQuart",  "InOutQuart",
    "InQuint",      "OutQuint",  "InOutQuint", "InExpo",     "OutExpo",   "InOutExpo", "InCirc",
    "OutCirc",      "InOutCirc", "InBack",     "OutBack",    "InOutBack", "InElastic", "OutElastic",
    "InOutElastic", "InBounce",  "OutBounce",  "InOutBounce"};
}  // namespace

float Evaluate(Ease ease, float t, float s, float period) {
    // The formulas need not hit the ends by themselves: InExpo tends to about 0.001 near t = 0.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Unset:
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad:
            return Power(t, 2);
        case Ease::OutQuad:
            return 1 - Power(1 - t, 2);
        case Ease::InOutQuad:
            return InOut(t, [](float x) { return Power(x, 2); });
        case Ease::InCubic:
            return Power(t, 3);
        case Ease::OutCubic:
            return 1 - Power(1 - t, 3);
        case Ease::InOutCubic:
            return InOut(t, [](float x) { return Power(x, 3); });
        case Ease::InQuart:
            return Power(t, 4);
        case Ease::OutQuart:
            return 1 - Power(1 - t, 4);
        case Ease::InOutQuart:
            return InOut(t, [](float x) { return Power(x, 4); });
        case Ease::InQuint:
            return Power(t, 5);
        case Ease::OutQuint:
            return 1 - Power(1 - t, 5);
        case Ease::InOutQuint:
            return InOut(t, [](float x) { return Power(x, 5); });
        case Ease::InExpo:
            return std::pow(2.f, 10 * (t - 1));
        case Ease::OutExpo:
            return 1 - std::pow(2.f, -10 * t);
        case Ease::InOutExpo:
            return InOut(t, [](float x) { return x <= 0 ? 0.f : std::pow(2.f, 10 * (x - 1)); });
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return InOut(t, [](float x) { return 1 - std::sqrt(1 - x * x); });
        case Ease::InBack:
            // Dips below 0 first: with s = 1.70158, t = 0.5 gives about -0.088.
            return t * t * ((s + 1) * t - s);
        case Ease::OutBack: {
            float u = t - 1;
            return u * u * ((s + 1) * u + s) + 1;
        }
        case Ease::InOutBack: {
            float k = s * 1.525f;  // the usual widening so each half overshoots as much as the single curve
            return InOut(t, [k](float x) { return x * x * ((k + 1) * x - k); });
        }
        case Ease::InElastic:
            return InElastic(t, s, period);
        case Ease::OutElastic:
            return OutElastic(t, s, period);
        case Ease::InOutElastic: {
            // Chosen here because InElastic would replace a period of 0 with 0.3.
            float p = period <= 0 ? 0.45f : period;
            return InOut(t, [s, p](float x) { return InElastic(x, s, p); });
        }
        case Ease::InBounce:
            return 1 - OutBounce(1 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return InOut(t, [](float x) { return 1 - OutBounce(1 - x); });
    }
    return t;
}

Ease EaseFromName(std::string_view name) {
    // The match is exact and case-sensitive.
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return Ease(i);
    return Ease::Unset;
}

std::string_view EaseName(Ease ease) {
    size_t i = size_t(ease);
    return i < kNames.size() ? kNames[i] : "Unset";
}

}  // namespace platform
