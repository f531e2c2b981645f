#include "platform/audio/audioclip.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/core/log.h"

namespace platform {

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
    std::string error;
    auto clip = Decode(path, error);
    if (!clip) PLOG_WARN("audio", error);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Decode(const std::string& path, std::string& error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        error = "cannot read clip '" + path + "': " + sf_strerror(nullptr);
        return nullptr;
    }
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0 || info.frames <= 0) {
        error = "unsupported clip '" + path + "': " + std::to_string(info.channels) + " channels, " +
                std::to_string(info.samplerate) + " Hz, " + std::to_string(info.frames) + " frames";
        sf_close(file);
        return nullptr;
    }
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->_name = std::filesystem::path(path).stem().string();
    clip->_channels = info.channels;
    clip->_frequency = info.samplerate;
    // Read as float: libsndfile would not scale float-encoded files to 16 bits itself.
    std::vector<float> samples(size_t(info.frames) * size_t(info.channels));
    sf_count_t got = sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    if (got <= 0) {
        error = "cannot decode clip '" + path + "'";
        return nullptr;
    }
    clip->_data.resize(size_t(got) * size_t(info.channels));
    for (size_t i = 0; i < clip->_data.size(); ++i)
        clip->_data[i] = int16_t(std::lround(std::clamp(samples[i], -1.f, 1.f) * 32767.f));
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::span<const float> interleaved,
                                             int channels, int frequency) {
    if (channels < 1 || channels > 2 || frequency <= 0 || interleaved.size() < size_t(channels)) {
        PLOG_WARN("audio", "cannot create clip '" << name << "': " << channels << " channels, " << frequency
                                                  << " Hz, " << interleaved.size() << " samples");
        return nullptr;
    }
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->_name = std::move(name);
    clip->_channels = channels;
    clip->_frequency = frequency;
    size_t n = interleaved.size() - interleaved.size() % size_t(channels);
    clip->_data.resize(n);
    for (size_t i = 0; i < n; ++i)
        clip->_data[i] = int16_t(std::lround(std::clamp(interleaved[i], -1.f, 1.f) * 32767.f));
    return clip;
}

}  // namespace platform
