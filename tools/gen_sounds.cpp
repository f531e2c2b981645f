// Synthesises the game's sound effects and music as 16-bit mono 44.1 kHz WAV files.
// Usage: gen_sounds ASSETS_DIR  (writes ASSETS_DIR/Sounds/Effects/*.wav and ASSETS_DIR/Sounds/Musics/*.wav)
// Every sound is built from oscillators, filtered noise and envelopes, from a fixed seed, so the output is
// the same on every build. One-shots start and end at silence; loops are built periodic so their ends meet.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kTau = 2 * std::numbers::pi;
using Buffer = std::vector<float>;

size_t Len(double seconds) {
    return size_t(std::lround(seconds * kRate));
}

// Small deterministic generator (xorshift64*), one per sound so sounds do not depend on each other.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t Next() {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return s * 0x2545F4914F6CDD1Dull;
    }
    double Uniform() { return double(Next() >> 11) / double(1ull << 53); }
    double Range(double a, double b) { return a + (b - a) * Uniform(); }
    float Noise() { return float(Uniform() * 2 - 1); }
};

// Attack then exponential decay (time constant `decay`), starting at t0.
double Hit(double t, double t0, double attack, double decay) {
    if (t < t0) return 0;
    double x = t - t0;
    return std::min(1.0, x / std::max(attack, 1e-6)) * std::exp(-x / decay);
}

// Smooth 0..1 rise over [a, b].
double Smooth(double t, double a, double b) {
    if (t <= a) return 0;
    if (t >= b) return 1;
    double x = (t - a) / (b - a);
    return x * x * (3 - 2 * x);
}

// Frequency at time t of an exponential glide from f0 to f1 over `dur`.
double Glide(double t, double f0, double f1, double dur) {
    double x = std::clamp(t / dur, 0.0, 1.0);
    return f0 * std::pow(f1 / f0, x);
}

// Phase-accumulating oscillator: frequencies may change every sample without clicks.
struct Osc {
    double phase = 0;
    double Sine(double hz) { return std::sin(Step(hz)); }
    double Triangle(double hz) {
        double p = Step(hz) / kTau;
        return 4 * std::fabs(p - std::floor(p + 0.5)) - 1;
    }
    // Band-limited-ish saw: a handful of harmonics, soft rather than buzzy.
    double Saw(double hz, int harmonics = 8) {
        double p = Step(hz), v = 0;
        for (int k = 1; k <= harmonics && k * hz < kRate / 2.2; ++k) v += std::sin(k * p) / k;
        return v * 0.6;
    }
    double Square(double hz, int harmonics = 7) {
        double p = Step(hz), v = 0;
        for (int k = 1; k <= 2 * harmonics; k += 2)
            if (k * hz < kRate / 2.2) v += std::sin(k * p) / k;
        return v * 0.9;
    }
    double Step(double hz) {
        double p = phase;
        phase = std::fmod(phase + kTau * hz / kRate, kTau);
        return p;
    }
};

// State-variable filter (Chamberlin), cutoff and resonance settable per sample.
struct Svf {
    double low = 0, band = 0;
    void Run(double x, double hz, double q) {
        double f = 2 * std::sin(std::numbers::pi * std::min(hz, kRate / 6.0) / kRate);
        double damp = 1.0 / std::max(q, 0.5);
        low += f * band;
        double high = x - low - damp * band;
        band += f * high;
    }
    double Low(double x, double hz, double q = 0.707) {
        Run(x, hz, q);
        return low;
    }
    double Band(double x, double hz, double q = 2) {
        Run(x, hz, q);
        return band;
    }
    double High(double x, double hz, double q = 0.707) {
        Run(x, hz, q);
        return x - low - band / std::max(q, 0.5);
    }
};

// One layer of a sound, from f(t, sample index). Its last 4 ms fade out: a layer cut off while still ringing
// would click in the middle of the mix.
Buffer Make(double seconds, const std::function<double(double t, size_t i)>& f) {
    Buffer b(Len(seconds));
    for (size_t i = 0; i < b.size(); ++i) b[i] = float(f(double(i) / kRate, i));
    size_t fade = std::min(b.size(), Len(0.004));
    for (size_t i = 0; i < fade; ++i)
        b[b.size() - 1 - i] *= float(0.5 - 0.5 * std::cos(std::numbers::pi * double(i) / double(fade)));
    return b;
}

void Mix(Buffer& into, const Buffer& add, double at = 0, double gain = 1) {
    size_t off = Len(at);
    if (into.size() < off + add.size()) into.resize(off + add.size(), 0.f);
    for (size_t i = 0; i < add.size(); ++i) into[off + i] += float(add[i] * gain);
}

// Removes DC, trims the inaudible tail (below -60 dB of the peak), scales to `peak`, and fades both ends with
// raised-cosine ramps so nothing clicks.
void Finish(Buffer& b, double peak, double fadeIn = 0.002, double fadeOut = 0.015) {
    double mean = 0;
    for (float x : b) mean += x;
    mean /= double(std::max<size_t>(1, b.size()));
    for (float& x : b) x -= float(mean);
    float top = 0;
    for (float x : b) top = std::max(top, std::fabs(x));
    size_t last = b.size();
    while (last > 0 && std::fabs(b[last - 1]) < top * 1e-3f) --last;
    b.resize(std::min(b.size(), last + Len(fadeOut)));
    size_t in = std::min(b.size() / 2, Len(fadeIn)), out = std::min(b.size() / 2, Len(fadeOut));
    for (size_t i = 0; i < in; ++i)
        b[i] *= float(0.5 - 0.5 * std::cos(std::numbers::pi * double(i) / double(in)));
    for (size_t i = 0; i < out; ++i)
        b[b.size() - 1 - i] *= float(0.5 - 0.5 * std::cos(std::numbers::pi * double(i) / double(out)));
    float m = 0;
    for (float x : b) m = std::max(m, std::fabs(x));
    if (m > 0)
        for (float& x : b) x *= float(peak / m);
    if (!b.empty()) b.front() = b.back() = 0.f;
}

void Normalise(Buffer& b, double peak) {
    float m = 0;
    for (float x : b) m = std::max(m, std::fabs(x));
    if (m > 0)
        for (float& x : b) x *= float(peak / m);
}

bool WriteWav(const std::filesystem::path& path, const Buffer& b) {
    auto tmp = path;
    tmp += ".tmp";
    std::ofstream f(tmp, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    uint32_t bytes = uint32_t(b.size() * 2);
    f.write("RIFF", 4);
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(bytes);
    for (float x : b) {
        auto v = int16_t(std::lround(std::clamp(double(x), -1.0, 1.0) * 32767));
        u16(uint16_t(v));
    }
    f.close();
    if (!f) return false;
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

// ---- building blocks shared by several sounds ----

// A struck metal plate: inharmonic partials with their own decays, over a short noise scrape.
Buffer MetalClank(Rng& rng, double base, double seconds, double decay, double noiseGain) {
    const double ratios[] = {1.0, 2.32, 3.61, 4.97, 6.43};
    struct Partial {
        double hz, amp, decay;
        Osc osc;
    };
    std::vector<Partial> parts;
    for (double r : ratios)
        parts.push_back(
            {base * r * rng.Range(0.97, 1.03), rng.Range(0.4, 1.0) / r, decay * rng.Range(0.5, 1.2), {}});
    Svf hp;
    return Make(seconds, [&](double t, size_t) {
        double v = 0;
        for (auto& p : parts) v += p.amp * p.osc.Sine(p.hz) * Hit(t, 0, 0.001, p.decay);
        v += noiseGain * hp.High(rng.Noise(), 1800) * Hit(t, 0, 0.0005, 0.012);
        return v;
    });
}

// A low thump: a sine whose pitch drops, for weight under impacts.
Buffer Thump(double f0, double f1, double seconds, double decay) {
    Osc o;
    return Make(seconds, [&](double t, size_t) {
        return o.Sine(Glide(t, f0, f1, seconds * 0.5)) * Hit(t, 0, 0.002, decay);
    });
}

// Noise through a low-pass that closes from `from` to `to` Hz: blasts, crumbles, whooshes.
Buffer NoiseSweep(Rng& rng, double seconds, double from, double to, double attack, double decay,
                  bool band = false, double q = 1.2) {
    Svf f;
    return Make(seconds, [&](double t, size_t) {
        double hz = Glide(t, from, to, seconds);
        double x = rng.Noise();
        return (band ? f.Band(x, hz, q) : f.Low(x, hz)) * Hit(t, 0, attack, decay);
    });
}

// A soft bell-like note: a sine with a quieter octave and fifth-above overtone.
Buffer Bell(double hz, double seconds, double decay, double bright = 0.3) {
    Osc a, b, c;
    return Make(seconds, [&](double t, size_t) {
        double e = Hit(t, 0, 0.004, decay);
        return e * (a.Sine(hz) + bright * b.Sine(hz * 2) * std::exp(-t / (decay * 0.4)) +
                    0.12 * bright * c.Sine(hz * 3.01) * std::exp(-t / (decay * 0.25)));
    });
}

double Note(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// ---- the effects ----

constexpr double kFootstepPeak = 0.22;  // about -13 dBFS; the other effects peak at -1.5 to -4 dBFS

Buffer FootstepMetal(int variant) {
    Rng rng(100 + variant);
    const double bases[] = {410, 470, 380, 520};
    Buffer b = MetalClank(rng, bases[variant - 1], 0.32, 0.06, 0.8);
    Mix(b, Thump(140, 70, 0.2, 0.04), 0, 0.9);
    // Footsteps are the background of the mix: they sit well under the effects, even when a boost makes
    // them come eight times a second.
    Finish(b, kFootstepPeak);
    return b;
}

Buffer BigFootstep() {
    Rng rng(200);
    Buffer b = Thump(62, 34, 1.0, 0.28);
    Mix(b, NoiseSweep(rng, 0.9, 900, 120, 0.003, 0.22), 0, 0.6);
    Mix(b, MetalClank(rng, 190, 0.7, 0.14, 0.4), 0.005, 0.35);
    // The mecha's stride comes twice a second all level long: under the pilot's steps' peak, so that a hit
    // stands well clear of it.
    Finish(b, kFootstepPeak * 0.8);
    return b;
}

Buffer HitSound(int variant) {
    Rng rng(300 + variant);
    const double pitch[] = {1.0, 1.18, 0.86};
    double p = pitch[variant - 1];
    Buffer b = Thump(170 * p, 55 * p, 0.35, 0.07);
    Mix(b, NoiseSweep(rng, 0.3, 5000 * p, 400, 0.0008, 0.05), 0, 0.8);
    Mix(b, MetalClank(rng, 640 * p, 0.3, 0.05, 0.3), 0, 0.25);
    Finish(b, 0.85);
    return b;
}

Buffer DroneVoice(int variant) {
    Rng rng(400 + variant);
    // Syllables: (start, length, pitch from, pitch to); a formant filter makes them talk.
    struct Syl {
        double at, len, f0, f1;
    };
    const std::vector<Syl> a = {{0.0, 0.12, 620, 880}, {0.15, 0.09, 520, 460}, {0.27, 0.2, 700, 1040}};
    const std::vector<Syl> b = {
        {0.0, 0.1, 900, 700}, {0.13, 0.14, 560, 760}, {0.31, 0.08, 980, 980}, {0.42, 0.16, 820, 540}};
    const auto& syls = variant == 1 ? a : b;
    Buffer out(Len(0.7), 0.f);
    for (const Syl& s : syls) {
        Osc o, lfo;
        Svf formant;
        double formantHz = rng.Range(1200, 2000);
        Buffer syl = Make(s.len, [&](double t, size_t) {
            double hz = Glide(t, s.f0, s.f1, s.len) * (1 + 0.03 * lfo.Sine(28));
            double env = Smooth(t, 0, 0.012) * (1 - Smooth(t, s.len - 0.03, s.len));
            double v = o.Square(hz, 5);
            return env * (0.6 * v + 0.8 * formant.Band(v, formantHz, 3));
        });
        Mix(out, syl, s.at);
    }
    Finish(out, 0.7);
    return out;
}

// A hovering engine hum, exactly periodic over its length so the loop has no seam: every frequency
// completes a whole number of cycles in 2 s, and the noise is filtered around the loop twice.
Buffer Flyloop() {
    const double seconds = 2.0;
    const size_t n = Len(seconds);
    Rng rng(500);
    Buffer noise(n);
    for (float& x : noise) x = rng.Noise();
    Buffer air(n);
    Svf f;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < n; ++i) air[i] = float(f.Band(noise[i], 700, 0.9));
    Buffer b(n);
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        // 110 Hz hum with harmonics; 4 Hz throb; a slow 0.5 Hz swell of the whine.
        double hum = std::sin(kTau * 110 * t) + 0.5 * std::sin(kTau * 220 * t + 0.3) +
                     0.25 * std::sin(kTau * 330 * t + 1.1) + 0.12 * std::sin(kTau * 440 * t + 2.0);
        double throb = 0.8 + 0.2 * std::sin(kTau * 4 * t);
        double whine = 0.08 * std::sin(kTau * 1320 * t) * (0.6 + 0.4 * std::sin(kTau * 0.5 * t));
        b[i] =
            float(0.45 * hum * throb + whine + 1.6 * air[i] * (0.85 + 0.15 * std::sin(kTau * 2 * t + 0.7)));
    }
    Normalise(b, 0.55);
    return b;
}

Buffer Win() {
    Buffer b;
    const int notes[] = {3, 7, 10, 15};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i) Mix(b, Bell(Note(notes[i]), 0.9, 0.35, 0.35), 0.11 * i, 0.55);
    // Final chord, held and fading.
    for (int s : {3, 7, 10, 15}) Mix(b, Bell(Note(s), 1.3, 0.55, 0.25), 0.48, 0.35);
    Finish(b, 0.8, 0.002, 0.2);
    return b;
}

Buffer Lose() {
    Buffer b;
    const int notes[] = {-2, -3, -4};  // G4 F#4 F4, then a long sagging E4
    for (int i = 0; i < 3; ++i) {
        Osc o;
        double hz = Note(notes[i]);
        Mix(b,
            Make(0.32,
                 [&](double t, size_t) {
                     return o.Triangle(hz * (1 - 0.02 * t)) * Smooth(t, 0, 0.02) *
                            (1 - Smooth(t, 0.22, 0.32));
                 }),
            0.3 * i, 0.5);
    }
    Osc o, vib;
    Mix(b,
        Make(0.9,
             [&](double t, size_t) {
                 double hz = Note(-5) * (1 - 0.04 * t) * (1 + 0.012 * vib.Sine(5.5));
                 return o.Triangle(hz) * Smooth(t, 0, 0.02) * (1 - Smooth(t, 0.4, 0.9));
             }),
        0.9, 0.55);
    Finish(b, 0.75, 0.002, 0.1);
    return b;
}

Buffer Explosion() {
    Rng rng(600);
    Buffer b = Thump(70, 28, 1.4, 0.4);
    Mix(b, NoiseSweep(rng, 1.4, 3500, 150, 0.004, 0.35), 0, 1.1);
    // Crackles: short grains scattered over the tail.
    for (int i = 0; i < 26; ++i) {
        double at = rng.Range(0.03, 0.8);
        Mix(b, NoiseSweep(rng, 0.04, 2500, 900, 0.0005, 0.008, true), at,
            rng.Range(0.2, 0.5) * std::exp(-at * 2));
    }
    Finish(b, 0.9, 0.001, 0.1);
    return b;
}

Buffer WallBreak() {
    Rng rng(700);
    Buffer b = Thump(110, 50, 0.5, 0.1);
    Mix(b, NoiseSweep(rng, 0.5, 2800, 300, 0.001, 0.09), 0, 0.9);
    for (int i = 0; i < 18; ++i) {  // debris
        double at = rng.Range(0.05, 0.6);
        Buffer chunk = NoiseSweep(rng, 0.06, rng.Range(1500, 4000), 500, 0.0005, 0.015, true, 2);
        Mix(b, chunk, at, rng.Range(0.3, 0.8) * std::exp(-at * 2.5));
    }
    Finish(b, 0.85, 0.001, 0.05);
    return b;
}

Buffer ShootingBalls() {
    Rng rng(800);
    Osc o;
    Buffer b = Make(0.35, [&](double t, size_t) {
        return o.Square(Glide(t, 900, 180, 0.25), 4) * Hit(t, 0, 0.001, 0.09);
    });
    Mix(b, NoiseSweep(rng, 0.1, 4000, 800, 0.0005, 0.02), 0, 0.5);
    Mix(b, Thump(160, 80, 0.2, 0.05), 0, 0.6);
    Finish(b, 0.8);
    return b;
}

Buffer Launch() {
    Rng rng(900);
    Buffer b = NoiseSweep(rng, 0.7, 300, 3000, 0.08, 10, true, 1.5);
    Osc o;
    Mix(b,
        Make(0.7,
             [&](double t, size_t) {
                 return o.Sine(Glide(t, 200, 700, 0.7)) * Smooth(t, 0, 0.1) * (1 - Smooth(t, 0.35, 0.7));
             }),
        0, 0.35);
    for (size_t i = 0; i < b.size(); ++i) b[i] *= float(1 - Smooth(double(i) / kRate, 0.3, 0.7));
    Finish(b, 0.8);
    return b;
}

Buffer ChargeShot() {
    Rng rng(1000);
    Osc saw, sub;
    Svf f;
    Buffer b = Make(0.7, [&](double t, size_t) {
        double hz = Glide(t, 120, 480, 0.7);
        double v = saw.Saw(hz) + 0.5 * sub.Sine(hz / 2);
        return f.Low(v, Glide(t, 300, 4000, 0.7), 4) * Smooth(t, 0, 0.15);
    });
    // The release: a bright zap dropping away.
    Osc z;
    Mix(b,
        Make(0.35,
             [&](double t, size_t) { return z.Saw(Glide(t, 1600, 200, 0.3), 6) * Hit(t, 0, 0.001, 0.07); }),
        0.68, 0.9);
    Mix(b, NoiseSweep(rng, 0.3, 6000, 600, 0.0005, 0.05), 0.68, 0.6);
    Finish(b, 0.85);
    return b;
}

Buffer Boost() {
    Rng rng(1100);
    Svf f;
    Osc o;
    Buffer b = Make(0.9, [&](double t, size_t) {
        double env = Smooth(t, 0, 0.05) * std::exp(-t / 0.45);
        double roar = f.Low(rng.Noise(), Glide(t, 600, 2400, 0.3), 1.5);
        return env * (1.2 * roar + 0.4 * o.Saw(Glide(t, 90, 160, 0.4), 6));
    });
    Finish(b, 0.85);
    return b;
}

Buffer Pickup() {
    Buffer b = Bell(Note(19), 0.35, 0.09, 0.4);    // E6
    Mix(b, Bell(Note(26), 0.4, 0.12, 0.4), 0.07);  // B6
    Finish(b, 0.7, 0.001, 0.03);
    return b;
}

Buffer ButtonPush() {
    Rng rng(1200);
    Buffer b = NoiseSweep(rng, 0.02, 4000, 1500, 0.0003, 0.004, true, 1.5);
    Osc o;
    Mix(b,
        Make(0.1,
             [&](double t, size_t) { return o.Sine(Glide(t, 1200, 700, 0.05)) * Hit(t, 0, 0.001, 0.025); }),
        0.004, 0.7);
    Finish(b, 0.65, 0.0005, 0.01);
    return b;
}

// The interface's click: a short bright tick with a little body, quiet beside the game's effects.
Buffer Click() {
    Rng rng(1250);
    Buffer b = NoiseSweep(rng, 0.012, 6000, 2500, 0.0002, 0.002, true, 2.0);
    Osc o;
    Mix(b,
        Make(0.04,
             [&](double t, size_t) { return o.Sine(Glide(t, 2100, 1500, 0.02)) * Hit(t, 0, 0.0005, 0.008); }),
        0.001, 0.8);
    Finish(b, 0.5, 0.0003, 0.006);
    return b;
}

Buffer Drill() {
    Rng rng(1300);
    Osc saw, grind;
    Svf f, g;
    Buffer b = Make(1.0, [&](double t, size_t) {
        double spin = Smooth(t, 0, 0.15);
        double hz = 90 + 110 * spin + 6 * std::sin(kTau * 7 * t);
        double motor = f.Low(saw.Saw(hz, 10), 2200, 1.2);
        double chatter = 0.5 + 0.5 * grind.Sine(hz / 6);
        double bite = g.Band(rng.Noise(), 3200, 2) * chatter;
        return spin * (1 - Smooth(t, 0.75, 1.0)) * (0.7 * motor + 0.9 * bite);
    });
    Finish(b, 0.75);
    return b;
}

Buffer Lever(bool on) {
    Rng rng(on ? 1400 : 1500);
    Buffer b = MetalClank(rng, on ? 300 : 260, 0.2, 0.03, 0.6);
    Mix(b, Thump(on ? 120 : 100, 60, 0.15, 0.03), 0, 0.8);
    Osc o;
    double f0 = on ? 500 : 800, f1 = on ? 800 : 500;
    Mix(b,
        Make(0.14,
             [&](double t, size_t) {
                 return o.Triangle(Glide(t, f0, f1, 0.1)) * Smooth(t, 0, 0.01) * (1 - Smooth(t, 0.08, 0.14));
             }),
        0.05, 0.4);
    Finish(b, 0.75);
    return b;
}

Buffer EjectBomb() {
    Rng rng(1600);
    Buffer b = Thump(95, 45, 0.3, 0.07);
    Svf f;
    Mix(b,
        Make(0.55,
             [&](double t, size_t) {
                 return f.High(rng.Noise(), Glide(t, 3000, 1200, 0.55)) * Smooth(t, 0, 0.02) *
                        std::exp(-t / 0.14);
             }),
        0.02, 0.6);
    Finish(b, 0.8);
    return b;
}

Buffer SelectCharacterPanel() {
    Rng rng(1700);
    Buffer b = NoiseSweep(rng, 0.18, 800, 5000, 0.05, 0.08, true, 2);
    Mix(b, Bell(Note(12), 0.2, 0.05, 0.3), 0.08, 0.6);   // A5
    Mix(b, Bell(Note(16), 0.25, 0.07, 0.3), 0.14, 0.6);  // C#6
    Finish(b, 0.6, 0.002, 0.02);
    return b;
}

Buffer SelectSwitch() {
    Rng rng(1800);
    Buffer b = NoiseSweep(rng, 0.015, 7000, 3000, 0.0003, 0.003, true, 1.5);
    Osc o;
    Mix(b,
        Make(0.12,
             [&](double t, size_t) { return o.Triangle(t < 0.04 ? 660 : 990) * Hit(t, 0, 0.002, 0.03); }),
        0.003, 0.6);
    Finish(b, 0.6, 0.0005, 0.01);
    return b;
}

Buffer ShieldExplode() {
    Rng rng(1900);
    Buffer b = NoiseSweep(rng, 0.8, 6000, 2000, 0.0008, 0.12);
    for (int i = 0; i < 30; ++i) {  // glassy shards
        double at = rng.Range(0.0, 0.35);
        Mix(b, Bell(rng.Range(1800, 4500), 0.25, rng.Range(0.02, 0.07), 0.1), at, rng.Range(0.08, 0.2));
    }
    Osc o;  // the bubble's energy dropping away
    Mix(b,
        Make(0.5, [&](double t, size_t) { return o.Sine(Glide(t, 900, 150, 0.4)) * Hit(t, 0, 0.002, 0.12); }),
        0, 0.5);
    Finish(b, 0.85, 0.001, 0.05);
    return b;
}

Buffer CrashMachine() {
    Rng rng(2000);
    Buffer b = Thump(90, 35, 0.9, 0.18);
    Mix(b, MetalClank(rng, 230, 0.9, 0.22, 0.8), 0, 0.8);
    Mix(b, MetalClank(rng, 347, 0.7, 0.12, 0.5), 0.06, 0.5);
    Mix(b, NoiseSweep(rng, 0.6, 4000, 500, 0.001, 0.1), 0, 0.7);
    // A soft saturation gives the crash more body at the same peak: it is played at half volume and must
    // still be the loudest thing a level does to the player.
    Normalise(b, 1);
    for (float& x : b) x = float(std::tanh(2.2 * x) / std::tanh(2.2));
    Finish(b, 0.98, 0.001, 0.08);
    return b;
}

// ---- music ----

// A light 8-bar loop (C, Am, F, G at 120 bpm). Notes are written around a circular buffer, so a note that
// rings past the end wraps to the start and the loop is seamless.
Buffer Theme() {
    const double beat = 0.5;
    const double seconds = 8 * 4 * beat;  // 8 bars of 4 beats at 120 bpm
    const size_t n = Len(seconds);
    Buffer loop(n, 0.f);
    auto put = [&](const Buffer& b, double at, double gain) {
        size_t off = Len(at);
        for (size_t i = 0; i < b.size(); ++i) loop[(off + i) % n] += float(b[i] * gain);
    };
    // Chord roots (semitones from A4) for each bar, twice through the progression.
    const int roots[] = {-9, -12, -16, -14, -9, -12, -16, -14};  // C4 A3 F3 G3
    const int thirds[][3] = {{0, 4, 7}, {0, 3, 7}, {0, 4, 7}, {0, 4, 7}};
    // Melody in semitones from A4, four quarter notes a bar, on the chord tones of C major.
    const int melody[8][4] = {{7, 10, 15, 10}, {12, 7, 3, 7},   {8, 12, 15, 12}, {14, 12, 10, 5},
                              {7, 3, 10, 7},   {15, 14, 12, 7}, {8, 12, 10, 8},  {5, 10, 14, 10}};
    for (int bar = 0; bar < 8; ++bar) {
        double t0 = bar * 4 * beat;
        int root = roots[bar];
        const int* chord = thirds[bar % 4];
        // Bass: root on beats 1 and 3, fifth on 2 and 4.
        for (int b = 0; b < 4; ++b) {
            double hz = Note(root - 12 + (b % 2 ? 7 : 0));
            Osc o;
            put(Make(0.45,
                     [&](double t, size_t) {
                         return o.Triangle(hz) * Smooth(t, 0, 0.01) * std::exp(-t / 0.25) *
                                (1 - Smooth(t, 0.38, 0.45));
                     }),
                t0 + b * beat, 0.5);
        }
        // Arpeggio in eighths.
        for (int e = 0; e < 8; ++e) {
            int s = root + 12 + chord[e % 3] + (e >= 6 ? 12 : 0);
            put(Bell(Note(s), 0.4, 0.12, 0.2), t0 + e * beat / 2, 0.16);
        }
        // Melody: four notes a bar.
        for (int k = 0; k < 4; ++k) put(Bell(Note(melody[bar][k]), 0.6, 0.25, 0.35), t0 + k * beat, 0.24);
    }
    Normalise(loop, 0.6);
    return loop;
}

struct Entry {
    const char* name;
    std::function<Buffer()> make;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_sounds ASSETS_DIR\n");
        return 2;
    }
    namespace fs = std::filesystem;
    fs::path effects = fs::path(argv[1]) / "Sounds" / "Effects";
    fs::path musics = fs::path(argv[1]) / "Sounds" / "Musics";
    std::error_code ec;
    fs::create_directories(effects, ec);
    fs::create_directories(musics, ec);

    std::vector<Entry> list = {
        {"Footstep_Metal1", [] { return FootstepMetal(1); }},
        {"Footstep_Metal2", [] { return FootstepMetal(2); }},
        {"Footstep_Metal3", [] { return FootstepMetal(3); }},
        {"Footstep_Metal4", [] { return FootstepMetal(4); }},
        {"BigFootstep", BigFootstep},
        {"Hit1", [] { return HitSound(1); }},
        {"Hit2", [] { return HitSound(2); }},
        {"Hit3", [] { return HitSound(3); }},
        {"DroneVoice1", [] { return DroneVoice(1); }},
        {"DroneVoice2", [] { return DroneVoice(2); }},
        {"Flyloop", Flyloop},
        {"Win", Win},
        {"Lose", Lose},
        {"Explosion", Explosion},
        {"WallBreak", WallBreak},
        {"ShootingBalls", ShootingBalls},
        {"Launch", Launch},
        {"ChargeShot", ChargeShot},
        {"Boost", Boost},
        {"Pickup", Pickup},
        {"ButtonPush", ButtonPush},
        {"Click", Click},
        {"Drill", Drill},
        {"LeverActive", [] { return Lever(true); }},
        {"LeverDesactive", [] { return Lever(false); }},
        {"EjectBomb", EjectBomb},
        {"SelectCharacterPanel", SelectCharacterPanel},
        {"SelectSwitch", SelectSwitch},
        {"ShieldExplode", ShieldExplode},
        {"CrashMachine", CrashMachine},
    };
    int failures = 0;
    for (const Entry& e : list)
        if (!WriteWav(effects / (std::string(e.name) + ".wav"), e.make())) {
            std::fprintf(stderr, "gen_sounds: cannot write %s\n", e.name);
            ++failures;
        }
    if (!WriteWav(musics / "Theme.wav", Theme())) {
        std::fprintf(stderr, "gen_sounds: cannot write Theme\n");
        ++failures;
    }
    return failures ? 1 : 0;
}
