#pragma once
// Easing curves for tweens: the standard set, each in, out and in-out, mapping 0..1 to 0..1.
#include <string_view>

namespace platform {

enum class Ease {
    Unset,  // no ease named: the tween system's default applies
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// Overshoot of the back curves; amplitude of the elastic ones.
inline constexpr float kDefaultOvershoot = 1.70158f;

// The eased fraction for t in 0..1; exactly 0 at t <= 0 and exactly 1 at t >= 1 for every curve.
// overshoot: the back curves' overshoot, the elastic curves' amplitude (values below 1 act as 1).
// period: the elastic curves' period (0 picks the usual 0.3, or 0.45 for in-out).
float Evaluate(Ease ease, float t, float overshoot = kDefaultOvershoot, float period = 0.f);

// "OutQuad" -> Ease::OutQuad; unknown names give Ease::Unset.
Ease EaseFromName(std::string_view name);
std::string_view EaseName(Ease ease);

}  // namespace platform
