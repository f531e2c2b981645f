// Cost of sound per frame: 16 looping positional voices around a moving listener, mixed through the
// loopback device (the headless capture path), one 60 Hz frame per iteration.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

#include "platform/audio/audioclip.h"
#include "platform/audio/audiosource.h"
#include "platform/audio/audiosystem.h"
#include "platform/core/core.h"

using namespace platform;

namespace {
constexpr int kVoices = 16;

void AudioFrame(benchmark::State& state) {
    auto wav =
        std::filesystem::temp_directory_path() / ("bench_audio_" + std::to_string(::getpid()) + ".wav");
    {
        // The engine lives in an inner scope so that it is gone before its capture file is
        // removed.
        Engine engine;
        engine.System<AudioSystem>().EnableCapture(wav.string());
        auto* ears = GameObject::Create("camera")->AddComponent<AudioListener>();
        std::vector<float> tone(44100);
        // At 44100 samples a second, 220 Hz fits exactly 220 cycles into this one-second clip, so
        // the loop joins without a jump.
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.1f * std::sin(2 * std::numbers::pi_v<float> * 220 * float(i) / 44100);
        auto clip = AudioClip::Create("tone", tone, 1, 44100);
        for (int i = 0; i < kVoices; ++i) {
            auto* s = GameObject::Create("speaker")->AddComponent<AudioSource>();
            // Voices stand on a circle of radius 5, one radian apart, so no two share a direction.
            s->transform()->SetPosition({std::cos(float(i)) * 5, 0, std::sin(float(i)) * 5});
            s->spatialBlend = 1;
            s->loop = true;
            // Pitches run from 0.8 to 1.175. Only voice 8 comes out at the clip's natural speed
            // (0.8 + 0.2), so the others need resampling.
            s->pitch = 0.8f + 0.025f * float(i);
            s->SetClip(clip);
            s->Play();
        }
        float angle = 0;
        for (auto _ : state) {
            // Turning the listener one degree a frame changes each voice's direction on each
            // iteration, so the mix never settles into constant panning.
            ears->transform()->SetEulerAngles({0, angle += 1, 0});
            engine.Frame(1.f / 60);
        }
    }
    std::filesystem::remove(wav);
}
BENCHMARK(AudioFrame)->Name("metric/audio_frame_16_voices/us")->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
