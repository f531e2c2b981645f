/*
 * Sends generated sound files through AudioClip::Load and checks format, length and level, then
 * feeds it input that must give null and a warning. The files are written by libsndfile into a
 * temporary folder, which a TempDir local removes when the test leaves its scope, even after a
 * fatal assertion.
 */
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "platform/audio/audioclip.h"
#include "platform/core/log.h"

using namespace platform;

namespace {
// The path depends on the process id alone, so two of these alive at once in a process would share
// a folder, and the first destroyed would delete it for both.
struct TempDir {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("audioclip_test_" + std::to_string(::getpid()));
    TempDir() { std::filesystem::create_directories(path); }
    ~TempDir() { std::filesystem::remove_all(path); }
};

// Writes a 0.5 s sine with libsndfile in the given container and encoding.
void WriteTone(const std::filesystem::path& file, int format, int channels, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    std::vector<float> s(size_t(rate / 2 * channels));
    // The integer division turns the value index into a frame index, so every channel of a frame
    // gets the same sample.
    for (size_t i = 0; i < s.size(); ++i)
        s[i] =
            0.5f * std::sin(2 * std::numbers::pi_v<float> * 440 * float(i / size_t(channels)) / float(rate));
    // This call counts frames, not single values: 22050 Hz stereo writes 11025 frames from 22050
    // floats.
    sf_writef_float(f, s.data(), rate / 2);
    sf_close(f);
}
}  // namespace

TEST(AudioClip, DecodesWavAndOgg) {
    TempDir dir;
    struct Case {
        const char* file;
        int format, channels, rate;
    };
    const Case cases[] = {
        {"Hit1.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100},
        {"Wide.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 22050},
        {"Theme.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 48000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteTone(dir.path / c.file, c.format, c.channels, c.rate);
        auto clip = AudioClip::Load((dir.path / c.file).string());
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name(), std::filesystem::path(c.file).stem().string());
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.rate);
        EXPECT_NEAR(clip->length(), 0.5f, 1e-3);
        int16_t peak = 0;
        for (int16_t v : clip->data()) peak = std::max<int16_t>(peak, int16_t(std::abs(v)));
        // Half scale is 16384 of 32768. The margin leaves room for the lossy Vorbis case.
        EXPECT_NEAR(peak / 32768.f, 0.5f, 0.03f) << "full-scale decoding";
    }
}

TEST(AudioClip, BadDataIsLoggedAndGivesNoClip) {
    TempDir dir;
    std::ofstream(dir.path / "Broken.wav") << "RIFF not really a wave file";
    WriteTone(dir.path / "Six.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, 44100);
    LogCapture log;
    EXPECT_EQ(AudioClip::Load((dir.path / "Missing.wav").string()), nullptr);
    EXPECT_EQ(AudioClip::Load((dir.path / "Broken.wav").string()), nullptr);
    EXPECT_EQ(AudioClip::Load((dir.path / "Six.wav").string()), nullptr);
    EXPECT_EQ(AudioClip::Create("empty", {}, 1, 44100), nullptr);
    // The missing and the broken file share this message. The six-channel file is readable and is
    // turned down for its channel count, so it is counted apart.
    EXPECT_EQ(log.Count("cannot read clip", LogLevel::Warning), 2);
    EXPECT_EQ(log.Count("6 channels", LogLevel::Warning), 1);
    EXPECT_EQ(log.Count("cannot create clip 'empty'", LogLevel::Warning), 1);
}
