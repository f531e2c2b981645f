#pragma once
// A RIFF/WAVE reader for a build without libsndfile (the browser's): integer PCM of 8, 16, 24 or 32 bits
// and 32-bit float, one or two channels, into float samples in -1..1. What the game's clips are written in;
// anything else is refused with its reason.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct WavFormat {
    int channels = 0;
    int sampleRate = 0;
    int64_t frames = 0;  // whole frames in the data chunk (a cut-off file keeps the frames it has)
};

// Reads the header: false with the reason in `error` for a file that is not a WAV this reader decodes.
bool ReadWavFormat(std::string_view bytes, WavFormat& format, std::string& error);
// The header and every sample, interleaved by channel.
bool DecodeWav(std::string_view bytes, WavFormat& format, std::vector<float>& samples, std::string& error);

}  // namespace platform
