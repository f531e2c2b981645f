#pragma once
// Helpers for audio tests: synthetic clips and measurements on the captured stereo mix.
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/audioclip.h"
#include "platform/audio/audiosystem.h"

namespace audiotest {

constexpr int kRate = platform::AudioSystem::kCaptureRate;

inline std::shared_ptr<platform::AudioClip> Tone(const std::string& name, float hz, float seconds,
                                                 float amp = 0.25f) {
    std::vector<float> s(size_t(seconds * kRate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = amp * std::sin(2 * std::numbers::pi_v<float> * hz * float(i) / kRate);
    return platform::AudioClip::Create(name, s, 1, kRate);
}

// A window of the captured mix, as separate channels, from sample frame `from` (inclusive) to `to`.
struct Span {
    std::vector<float> left, right;
};
inline Span Cut(const std::vector<float>& stereo, size_t from, size_t to) {
    Span s;
    to = std::min(to, stereo.size() / 2);
    for (size_t i = from; i < to; ++i) {
        s.left.push_back(stereo[2 * i]);
        s.right.push_back(stereo[2 * i + 1]);
    }
    return s;
}
inline size_t Frames(const std::vector<float>& stereo) {
    return stereo.size() / 2;
}

inline float Rms(const std::vector<float>& v) {
    double sum = 0;
    for (float x : v) sum += double(x) * x;
    return v.empty() ? 0.f : float(std::sqrt(sum / double(v.size())));
}
inline float Peak(const std::vector<float>& v) {
    float p = 0;
    for (float x : v) p = std::max(p, std::fabs(x));
    return p;
}
// Amplitude of one frequency in a signal (Goertzel), normalised so a sine of amplitude a reads about a.
inline float ToneLevel(const std::vector<float>& v, float hz) {
    double w = 2 * std::numbers::pi * hz / kRate, c = 2 * std::cos(w), s1 = 0, s2 = 0;
    for (float x : v) {
        double s0 = x + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return v.empty() ? 0.f : float(2 * std::sqrt(std::max(0.0, power)) / double(v.size()));
}
// Seconds of the mix (both channels) louder than a threshold, counted in 5 ms windows.
inline float AudibleSeconds(const std::vector<float>& stereo, float threshold = 1e-3f) {
    const size_t win = kRate / 200;
    size_t frames = Frames(stereo), loud = 0;
    for (size_t f = 0; f + win <= frames; f += win) {
        Span s = Cut(stereo, f, f + win);
        if (std::max(Rms(s.left), Rms(s.right)) > threshold) ++loud;
    }
    return float(loud * win) / kRate;
}

}  // namespace audiotest
