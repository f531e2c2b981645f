#pragma once
// AudioClip: sound data (16-bit PCM, mono or stereo) with a name, ready for any audio source. A clip opened
// as an asset knows its format and length at once but decodes its samples when they are first needed (a
// voice plays it on a real device), so a start with many clips reads only their headers.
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
    // Reads the file and its header now; the samples are decoded when first needed (samples that turn out
    // unreadable then are logged and the clip plays as silence).
    static std::shared_ptr<AudioClip> Open(const std::string& path, std::string& error);
    // A clip from samples in -1..1, interleaved by channel (1 or 2 channels).
    static std::shared_ptr<AudioClip> Create(std::string name, std::span<const float> interleaved,
                                             int channels, int frequency);

    const std::string& name() const { return _name; }
    void SetName(std::string n) { _name = std::move(n); }
    int channels() const { return _channels; }
    int frequency() const { return _frequency; }
    int samples() const { return int(_frames); }                           // frames: samples per channel
    float length() const { return float(samples()) / float(_frequency); }  // seconds at pitch 1
    const std::vector<int16_t>& data() const;                              // interleaved 16-bit PCM
    bool decoded() const { return !_pending; }

  private:
    AudioClip() = default;
    void DecodeNow() const;
    std::string _name;
    int _channels = 1;
    int _frequency = 44100;
    std::string _source;  // the file it came from, for the log
    mutable int64_t _frames = 0;
    mutable bool _pending = false;  // the samples are still to be decoded from _encoded
    mutable std::string _encoded;   // the file's bytes until then
    mutable std::vector<int16_t> _data;
};

}  // namespace platform
