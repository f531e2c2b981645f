/*
 * Turns sound files or generated samples into clips of interleaved 16-bit samples. Open reads the
 * file and checks its format but keeps the bytes encoded; DecodeNow turns them into samples,
 * either at once through Decode or at the first call to data(). Load is Decode with the error sent
 * to the log. Create skips all this and converts samples given by the caller. Desktop builds
 * decode with libsndfile, the browser's with the WAV reader.
 */
#include "platform/audio/audioclip.h"

#ifdef __EMSCRIPTEN__
#include "platform/audio/wav.h"
#else
#include <sndfile.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/core/log.h"
#include "platform/data/resources.h"

namespace platform {

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
    std::string error;
    auto clip = Decode(path, error);
    if (!clip) PLOG_WARN("audio", error);
    return clip;
}

#ifndef __EMSCRIPTEN__
namespace {
// libsndfile reading from bytes in memory, so clips come through the same asset reader as everything else.
struct MemoryFile {
    // A reference, not a copy: the string must stay alive and unchanged until the file is closed.
    const std::string& bytes;
    sf_count_t at = 0;
};
sf_count_t MemLength(void* user) {
    return sf_count_t(static_cast<MemoryFile*>(user)->bytes.size());
}
sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    sf_count_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? sf_count_t(m->bytes.size()) : 0;
    // Keeps `at` between 0 and the size, which MemRead relies on for its count and its pointer.
    m->at = std::clamp<sf_count_t>(base + offset, 0, sf_count_t(m->bytes.size()));
    return m->at;
}
sf_count_t MemRead(void* out, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    // A read past the end returns what is left: with 100 bytes and `at` at 90, asking for 20 gives
    // 10, and the next read gives 0.
    sf_count_t n = std::clamp<sf_count_t>(count, 0, sf_count_t(m->bytes.size()) - m->at);
    std::memcpy(out, m->bytes.data() + m->at, size_t(n));
    m->at += n;
    return n;
}
// The files are opened only for reading, so this just fills its place in the table.
sf_count_t MemWrite(const void*, sf_count_t, void*) {
    return 0;
}
sf_count_t MemTell(void* user) {
    return static_cast<MemoryFile*>(user)->at;
}
}  // namespace
#endif

std::shared_ptr<AudioClip> AudioClip::Decode(const std::string& path, std::string& error) {
    auto clip = Open(path, error);
    if (!clip) return nullptr;
    clip->DecodeNow();
    // Open checked only the format; samples that cannot be read show up here as zero frames.
    if (clip->_frames == 0) {
        error = "cannot decode clip '" + path + "'";
        return nullptr;
    }
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Open(const std::string& path, std::string& error) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        error = "cannot read clip '" + path + "'";
        return nullptr;
    }
#ifdef __EMSCRIPTEN__
    // No libsndfile in the browser's build: WAV, which every clip of the game is.
    WavFormat wav;
    std::string why;
    if (!ReadWavFormat(bytes, wav, why)) {
        error = "cannot read clip '" + path + "': " + why;
        return nullptr;
    }
    // Has the member names of SF_INFO, so the checks below serve both builds.
    struct {
        int channels, samplerate;
        int64_t frames;
    } info{wav.channels, wav.sampleRate, wav.frames};
#else
    MemoryFile memory{bytes};
    SF_VIRTUAL_IO io{&MemLength, &MemSeek, &MemRead, &MemWrite, &MemTell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (!file) {
        error = "cannot read clip '" + path + "': " + sf_strerror(nullptr);
        return nullptr;
    }
    // Opened only to fill `info`. It must be closed before `bytes` is moved into the clip below,
    // because `memory` refers to it.
    sf_close(file);
#endif
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0 || info.frames <= 0) {
        error = "unsupported clip '" + path + "': " + std::to_string(info.channels) + " channels, " +
                std::to_string(info.samplerate) + " Hz, " + std::to_string(info.frames) + " frames";
        return nullptr;
    }
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->_name = std::filesystem::path(path).stem().string();
    clip->_source = path;
    clip->_channels = info.channels;
    clip->_frequency = info.samplerate;
    // The count the file declares; DecodeNow replaces it with the number of frames really read.
    clip->_frames = info.frames;
    clip->_encoded = std::move(bytes);
    clip->_pending = true;
    return clip;
}

// The first call on a clip from Open does the decoding, so it takes longer and may change the
// frame count. Later calls return the same samples.
const std::vector<int16_t>& AudioClip::data() const {
    if (_pending) {
        DecodeNow();
        if (_frames == 0) PLOG_WARN("audio", "cannot decode clip '" << _source << "'; it plays as silence");
    }
    return _data;
}

// The file's bytes, read at load, become samples; the bytes go.
void AudioClip::DecodeNow() const {
    // Cleared before the attempt, so a clip that fails is not tried again: its bytes are gone, and
    // it stays empty.
    _pending = false;
    int64_t got = 0;
    std::vector<float> samples;
#ifdef __EMSCRIPTEN__
    WavFormat wav;
    std::string why;
    if (DecodeWav(_encoded, wav, samples, why) && wav.channels == _channels) got = wav.frames;
#else
    MemoryFile memory{_encoded};
    SF_VIRTUAL_IO io{&MemLength, &MemSeek, &MemRead, &MemWrite, &MemTell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
    // The channel count was fixed by Open, and the buffer sizes below depend on it, so a mismatch
    // counts as a failed decode.
    if (file && info.channels == _channels && info.frames > 0) {
        if ((info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16) {
            // Already 16-bit samples (every clip of the game): read straight in, with no float copy to
            // convert back (the music's decode 4 -> 1 ms).
            _data.resize(size_t(info.frames) * size_t(info.channels));
            _frames = std::max<sf_count_t>(0, sf_readf_short(file, _data.data(), info.frames));
            // A file may hold fewer frames than it declares: for 1000 stereo frames 2000 samples
            // are reserved, and if 900 are read, 1800 remain.
            _data.resize(size_t(_frames) * size_t(_channels));
            sf_close(file);
            std::string().swap(_encoded);
            return;
        }
        // Read as float: libsndfile would not scale float-encoded files to 16 bits itself.
        samples.resize(size_t(info.frames) * size_t(info.channels));
        got = std::max<sf_count_t>(0, sf_readf_float(file, samples.data(), info.frames));
    }
    if (file) sf_close(file);
#endif
    // Swapping with an empty string gives the memory back, where clear() could keep it reserved.
    // It comes after sf_close because the reader still refers to these bytes until then.
    std::string().swap(_encoded);
    _frames = got;
    _data.resize(size_t(got) * size_t(_channels));
    for (size_t i = 0; i < _data.size(); ++i)
        _data[i] = int16_t(std::lround(std::clamp(samples[i], -1.f, 1.f) * 32767.f));
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::span<const float> interleaved,
                                             int channels, int frequency) {
    // At least one whole frame is needed, so an empty span is refused.
    if (channels < 1 || channels > 2 || frequency <= 0 || interleaved.size() < size_t(channels)) {
        PLOG_WARN("audio", "cannot create clip '" << name << "': " << channels << " channels, " << frequency
                                                  << " Hz, " << interleaved.size() << " samples");
        return nullptr;
    }
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->_name = std::move(name);
    clip->_channels = channels;
    clip->_frequency = frequency;
    // Samples that do not fill a last frame are dropped: 7 samples in stereo give n = 6, which is
    // 3 frames.
    size_t n = interleaved.size() - interleaved.size() % size_t(channels);
    clip->_frames = int64_t(n / size_t(channels));
    clip->_data.resize(n);
    for (size_t i = 0; i < n; ++i)
        clip->_data[i] = int16_t(std::lround(std::clamp(interleaved[i], -1.f, 1.f) * 32767.f));
    return clip;
}

}  // namespace platform
