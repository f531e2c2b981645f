#pragma once
// AudioClip: decoded sound data (16-bit PCM, mono or stereo) with a name, ready for any audio source.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

class AudioClip {
  public:
    // Decodes a WAV or OGG file; the clip is named after the file without folder and extension.
    // An unreadable or unsupported file is logged ("audio" category) and gives nullptr.
    static std::shared_ptr<AudioClip> Load(const std::string& path);
    // The same without logging: on failure, nullptr and the reason in `error`.
    static std::shared_ptr<AudioClip> Decode(const std::string& path, std::string& error);
    // A clip from samples in -1..1, interleaved by channel (1 or 2 channels).
    static std::shared_ptr<AudioClip> Create(std::string name, std::span<const float> interleaved,
                                             int channels, int frequency);

    const std::string& name() const { return _name; }
    void SetName(std::string n) { _name = std::move(n); }
    int channels() const { return _channels; }
    int frequency() const { return _frequency; }
    int samples() const { return int(_data.size() / size_t(_channels)); }  // frames: samples per channel
    float length() const { return float(samples()) / float(_frequency); }  // seconds at pitch 1
    const std::vector<int16_t>& data() const { return _data; }             // interleaved 16-bit PCM

  private:
    AudioClip() = default;
    std::string _name;
    int _channels = 1;
    int _frequency = 44100;
    std::vector<int16_t> _data;
};

}  // namespace platform
