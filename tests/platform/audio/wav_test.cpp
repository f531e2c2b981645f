// The WAV reader of the builds without libsndfile (the browser's) reads what libsndfile reads: the game's
// own clips and every encoding they could be written in, sample for sample; anything else is refused with
// its reason.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/audio/wav.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// What libsndfile makes of the file: its format and its samples as floats.
void ReadWithSndfile(const fs::path& file, WavFormat& format, std::vector<float>& samples) {
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr) << file << ": " << sf_strerror(nullptr);
    format = {info.channels, info.samplerate, info.frames};
    samples.resize(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(f, samples.data(), info.frames);
    sf_close(f);
}

void ExpectSameAsSndfile(const fs::path& file) {
    SCOPED_TRACE(file.string());
    WavFormat expected, got;
    std::vector<float> want, samples;
    ReadWithSndfile(file, expected, want);
    std::string error;
    ASSERT_TRUE(DecodeWav(ReadFile(file), got, samples, error)) << error;
    EXPECT_EQ(got.channels, expected.channels);
    EXPECT_EQ(got.sampleRate, expected.sampleRate);
    EXPECT_EQ(got.frames, expected.frames);
    ASSERT_EQ(samples.size(), want.size());
    size_t differ = 0;
    for (size_t i = 0; i < want.size(); ++i) differ += samples[i] != want[i];
    EXPECT_EQ(differ, 0u) << "samples that differ from libsndfile's";
}

struct TempDir {
    fs::path path = fs::temp_directory_path() / ("wav_test_" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

// A RIFF file put together chunk by chunk, for the shapes no encoder writes.
std::string Chunk(const std::string& id, const std::string& body) {
    std::string out = id;
    uint32_t n = uint32_t(body.size());
    for (int i = 0; i < 4; ++i) out += char(n >> (8 * i) & 0xFF);
    out += body;
    if (body.size() % 2) out += '\0';
    return out;
}
std::string Fmt(uint16_t encoding, uint16_t channels, uint32_t rate, uint16_t bits) {
    std::string b;
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b += char(v >> (8 * i) & 0xFF);
    };
    put(encoding, 2);
    put(channels, 2);
    put(rate, 4);
    put(rate * channels * bits / 8, 4);
    put(channels * bits / 8, 2);
    put(bits, 2);
    return Chunk("fmt ", b);
}
std::string Riff(const std::string& chunks) {
    return Chunk("RIFF", "WAVE" + chunks);
}
std::string CutOff(std::string file) {
    file.pop_back();
    return file;
}

}  // namespace

TEST(Wav, ReadsTheGamesClipsAsLibsndfileDoes) {
    size_t clips = 0;
    for (auto& e : fs::recursive_directory_iterator(fs::path(COCKPIT_GENERATED_ASSETS) / "Sounds")) {
        if (e.path().extension() != ".wav") continue;
        ExpectSameAsSndfile(e.path());
        ++clips;
    }
    EXPECT_GT(clips, 0u) << "no generated clips under " << COCKPIT_GENERATED_ASSETS;
}

TEST(Wav, ReadsEveryEncodingAsLibsndfileDoes) {
    TempDir dir;
    const int encodings[] = {SF_FORMAT_PCM_U8, SF_FORMAT_PCM_16, SF_FORMAT_PCM_24, SF_FORMAT_PCM_32,
                             SF_FORMAT_FLOAT};
    for (int encoding : encodings) {
        for (int channels : {1, 2}) {
            fs::path file =
                dir.path / ("tone" + std::to_string(encoding) + "_" + std::to_string(channels) + ".wav");
            SF_INFO info{};
            info.samplerate = 22050;
            info.channels = channels;
            info.format = SF_FORMAT_WAV | encoding;
            SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
            ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
            // A sweep over the whole range, both ends included, so scaling and sign are both checked.
            std::vector<float> s(size_t(777 * channels));
            for (size_t i = 0; i < s.size(); ++i)
                s[i] = std::sin(float(i) * 0.37f) * (i % 5 == 0 ? 1.f : 0.8f);
            s[0] = -1.f;
            sf_writef_float(f, s.data(), 777);
            sf_close(f);
            ExpectSameAsSndfile(file);
        }
    }
}

TEST(Wav, ChunkLayoutsAndCutOffFiles) {
    std::string pcm = std::string("\x00\x40\x00\xC0", 4);  // two 16-bit samples: +0.5, -0.5
    struct Case {
        const char* what;
        std::string bytes;
        int64_t frames;
    };
    const Case cases[] = {
        // An odd-sized chunk before the format is skipped with its pad byte.
        {"odd chunk first", Riff(Chunk("LIST", "abc") + Fmt(1, 1, 8000, 16) + Chunk("data", pcm)), 2},
        // A data chunk that claims more than the file holds keeps the whole frames it has (here two and a
        // half: the RIFF's pad byte is dropped to cut the file inside its third frame).
        {"cut off", CutOff(Riff(Fmt(1, 1, 8000, 16) + std::string("data\xFF\xFF\x00\x00", 8) + pcm + "\x01")),
         2},
        {"stereo", Riff(Fmt(1, 2, 8000, 16) + Chunk("data", pcm)), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WavFormat f;
        std::vector<float> samples;
        std::string error;
        ASSERT_TRUE(DecodeWav(c.bytes, f, samples, error)) << error;
        EXPECT_EQ(f.frames, c.frames);
        EXPECT_EQ(f.sampleRate, 8000);
        ASSERT_GE(samples.size(), 2u);
        EXPECT_FLOAT_EQ(samples[0], 0.5f);
        EXPECT_FLOAT_EQ(samples[1], -0.5f);
    }
}

TEST(Wav, RefusesWhatItCannotDecodeWithTheReason) {
    std::string pcm(8, '\0');
    struct Case {
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"", "not a RIFF/WAVE file"},
        {Chunk("RIFF", "WAVX" + Fmt(1, 1, 8000, 16) + Chunk("data", pcm)), "not a RIFF/WAVE file"},
        {Riff(Chunk("data", pcm)), "no format chunk"},
        {Riff(Fmt(1, 1, 8000, 16)), "no data chunk"},
        {Riff(Chunk("fmt ", "short") + Chunk("data", pcm)), "format chunk too short"},
        {Riff(Fmt(2, 1, 8000, 4) + Chunk("data", pcm)), "unsupported encoding 2 with 4 bits"},
        {Riff(Fmt(3, 1, 8000, 64) + Chunk("data", pcm)), "unsupported encoding 3 with 64 bits"},
        {Riff(Fmt(1, 6, 8000, 16) + Chunk("data", pcm)), "6 channels at 8000 Hz"},
        {Riff(Fmt(1, 1, 0, 16) + Chunk("data", pcm)), "1 channels at 0 Hz"},
        {Riff(Fmt(1, 1, 8000, 16) + Chunk("data", "\x01")), "no samples"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        WavFormat f;
        std::vector<float> samples;
        std::string error;
        EXPECT_FALSE(ReadWavFormat(c.bytes, f, error));
        EXPECT_EQ(error, c.reason);
        error.clear();
        EXPECT_FALSE(DecodeWav(c.bytes, f, samples, error));
        EXPECT_EQ(error, c.reason);
    }
}
