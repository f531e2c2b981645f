#include "platform/audio/audiosystem.h"

#include <AL/al.h>
#include <AL/alc.h>
#ifdef __EMSCRIPTEN__
// The browser's OpenAL (Emscripten's, over Web Audio) has no loopback device, nor is there a libsndfile:
// sound goes to the page's speakers only, and a capture (--audio-out) is answered with silence.
// The extensions' function types, for the calls the browser's OpenAL says it lacks (asked, never found).
using LPALCRENDERSAMPLESSOFT = void (*)(ALCdevice*, ALCvoid*, ALCsizei);
using LPALCDEVICEPAUSESOFT = void (*)(ALCdevice*);
using LPALCDEVICERESUMESOFT = void (*)(ALCdevice*);
using SNDFILE = void;
#else
#include <AL/alext.h>
#include <sndfile.h>
#endif

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include <glm/gtc/quaternion.hpp>

#include "platform/audio/audioclip.h"
#include "platform/audio/audiosource.h"
#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"

namespace platform {

namespace {
// Above 1 so PlayOneShot's volumeScale can boost; OpenAL clamps at AL_MAX_GAIN (1 by default).
constexpr float kMaxGain = 4.f;
constexpr float kMasterGain = 0.7f;  // the listener's gain: about 3 dB of headroom for the whole mix
constexpr float kMaxPitch = 10.f;
[[maybe_unused]] constexpr size_t kRenderChunk = 4096;  // frames per alcRenderSamplesSOFT call
#ifdef __EMSCRIPTEN__
// Web Audio mixes in float and has no limiter to ask for (an unknown attribute fails the call).
const ALCint* const kDeviceAttributes = nullptr;
#else
// The output limiter keeps a full mix from clipping (asked for, not left to the default). No auxiliary
// sends: nothing here uses effects, and each of the context's voices would carry the sends' filters and
// buffers (0.8 MB resident for OpenAL Soft's 256 voices).
const ALCint kDeviceAttributes[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, ALC_MAX_AUXILIARY_SENDS, 0, 0};
#endif
}  // namespace

struct AudioSystem::Impl {
    struct Voice {
        // Not owned. AudioSource detaches in its destructor, and Unregister then removes its
        // voices, so the pointer does not outlive the source.
        AudioSource* owner = nullptr;
        // Held for as long as the voice lives, which also keeps the clip's buffer from being
        // purged under it.
        std::shared_ptr<AudioClip> clip;
        float volumeScale = 1;
        bool main = false;
        bool paused = false;
        double position = 0;  // seconds into the clip, on the frame clock
        ALuint source = 0;    // 0: no OpenAL voice (silent output, or none free)
    };
    struct Buffer {
        // Weak, so the cache does not keep clips alive. It also shows whether the address used as
        // key still belongs to the same clip.
        std::weak_ptr<AudioClip> clip;
        ALuint id = 0;
    };
    struct Pose {
        glm::vec3 position{0};
        glm::quat rotation{1, 0, 0, 0};
    };

    Output output = Output::NotOpened;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    LPALCDEVICEPAUSESOFT pauseDevice = nullptr;
    LPALCDEVICERESUMESOFT resumeDevice = nullptr;
    bool devicePaused = false;

    bool captureWanted = false;
    bool waitForFirstFrame = false;  // OpenDeviceAfterFirstFrame, until the first frame's end
    std::string capturePath;
    SNDFILE* captureFile = nullptr;
    std::vector<float> captured;
    std::vector<float> chunk;
    // Both totals run from the start of a capture. Render works from their difference, so they
    // must be reset together.
    double renderedSeconds = 0;
    int64_t renderedSamples = 0;

    std::map<uint32_t, Voice> voices;  // ordered: updates run in play order
    uint32_t nextVoice = 1;
    std::vector<ALuint> freeSources;
    // Each source ever generated, in use or not, for Close to delete; freeSources lists the idle
    // ones among them.
    std::vector<ALuint> allSources;
    std::unordered_map<const AudioClip*, Buffer> buffers;
    std::vector<AudioSource*> sources;
    std::vector<AudioListener*> listeners;
    bool warnedVoices = false;
    bool allPaused = false;  // SetPaused: every voice holds, whatever its own state

    ~Impl() { Close(); }

    bool Running(const Voice& v) const { return !v.paused && !allPaused; }

    bool open() const { return context != nullptr; }

    // The current context is shared by the whole process, so it is checked before a group of
    // OpenAL calls. Without a context this does nothing.
    void MakeCurrent() {
        if (context && alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }

    void EnsureOpen() {
        if (output != Output::NotOpened || waitForFirstFrame) return;
        if (captureWanted)
            OpenLoopback();
        else
            OpenDevice();
        if (!open()) return;
        MakeCurrent();
        // Distance fall-off is computed per voice (spatialBlend, rolloff curves); OpenAL only pans.
        alDistanceModel(AL_NONE);
        alDopplerFactor(0.f);
        // Headroom: the mix as a whole sits 3 dB down, so the limiter seldom has work to do.
        alListenerf(AL_GAIN, kMasterGain);
        for (auto& [id, v] : voices)
            if (Running(v)) Bind(v);
    }

    void OpenDevice() {
        device = alcOpenDevice(nullptr);
        if (device) {
            context = alcCreateContext(device, kDeviceAttributes);
            if (!context) {
                alcCloseDevice(device);
                device = nullptr;
            }
        }
        if (!context) {
            output = Output::Silent;
            PLOG_WARN("audio", "no sound device could be opened; sound is silent");
            return;
        }
        output = Output::Device;
        PLOG_DEBUG("audio", "device: " << alcGetString(device, ALC_DEVICE_SPECIFIER));
        if (alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) {
            pauseDevice =
                reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device, "alcDevicePauseSOFT"));
            resumeDevice =
                reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(device, "alcDeviceResumeSOFT"));
        }
        if (allPaused) PauseDevice(true);  // opened while the app is away
    }

    // Stops or restarts the device's mixing; a device without the extension keeps running silently.
    void PauseDevice(bool pause) {
        if (output != Output::Device || !pauseDevice || !resumeDevice || devicePaused == pause) return;
        alcGetError(device);
        (pause ? pauseDevice : resumeDevice)(device);
        if (ALCenum err = alcGetError(device); err != ALC_NO_ERROR) {
            PLOG_WARN("audio", "the sound device could not be " << (pause ? "paused" : "resumed")
                                                                << " (ALC error " << err << ")");
            return;
        }
        devicePaused = pause;
    }

#ifdef __EMSCRIPTEN__
    void OpenLoopback() {
        output = Output::Silent;
        PLOG_WARN("audio", "a browser has no loopback device; sound is silent and not captured");
    }
#else
    void OpenLoopback() {
        auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        auto formatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
            alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        renderSamples =
            reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (openLoopback && formatSupported && renderSamples) device = openLoopback(nullptr);
        if (device && formatSupported(device, kCaptureRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
            // Float output: no dither, so silence renders as exact zeros. The limiter is on, as on a sound
            // device: many voices at once (footsteps under a boost, a crash) never clip the mix.
            const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                                    ALC_STEREO_SOFT,
                                    ALC_FORMAT_TYPE_SOFT,
                                    ALC_FLOAT_SOFT,
                                    ALC_FREQUENCY,
                                    kCaptureRate,
                                    ALC_HRTF_SOFT,
                                    ALC_FALSE,
                                    ALC_OUTPUT_LIMITER_SOFT,
                                    ALC_TRUE,
                                    ALC_MAX_AUXILIARY_SENDS,
                                    0,
                                    0};
            context = alcCreateContext(device, attrs);
        }
        if (!context) {
            if (device) alcCloseDevice(device);
            device = nullptr;
            output = Output::Silent;
            PLOG_WARN("audio", "the loopback device could not be opened; sound is silent and not captured");
            return;
        }
        output = Output::Loopback;
        if (!capturePath.empty()) {
            SF_INFO info{};
            info.samplerate = kCaptureRate;
            info.channels = kCaptureChannels;
            info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
            captureFile = sf_open(capturePath.c_str(), SFM_WRITE, &info);
            if (!captureFile)
                PLOG_WARN("audio", "cannot write '" << capturePath << "': " << sf_strerror(nullptr));
            else
                sf_command(captureFile, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        }
    }
#endif

    void Close() {
        if (context) {
            MakeCurrent();
            for (auto& [id, v] : voices) Unbind(v);
            if (!allSources.empty()) alDeleteSources(ALsizei(allSources.size()), allSources.data());
            for (auto& [clip, b] : buffers) alDeleteBuffers(1, &b.id);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        allSources.clear();
        freeSources.clear();
        buffers.clear();
        context = nullptr;
        if (device) alcCloseDevice(device);
        device = nullptr;
        pauseDevice = nullptr;
        resumeDevice = nullptr;
        devicePaused = false;
#ifndef __EMSCRIPTEN__
        if (captureFile) sf_close(captureFile);  // completes the WAV header
#endif
        captureFile = nullptr;
        output = Output::NotOpened;
    }

    // One buffer per clip, shared by all its voices. The first request for a clip opened as an
    // asset decodes it here, through data(). Returns 0 if the upload fails.
    ALuint BufferFor(const std::shared_ptr<AudioClip>& clip) {
        auto it = buffers.find(clip.get());
        if (it != buffers.end()) {
            if (it->second.clip.lock() == clip) return it->second.id;
            // The address was reused by a new clip: the old buffer is free (its voices held the old clip).
            alDeleteBuffers(1, &it->second.id);
            buffers.erase(it);
        }
        // Clears any older error, so the check below reports on these calls alone.
        alGetError();
        ALuint id = 0;
        alGenBuffers(1, &id);
        ALenum format = clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        alBufferData(id, format, clip->data().data(), ALsizei(clip->data().size() * sizeof(int16_t)),
                     clip->frequency());
        if (alGetError() != AL_NO_ERROR) {
            PLOG_WARN("audio", "cannot upload clip '" << clip->name() << "'");
            if (id) alDeleteBuffers(1, &id);
            return 0;
        }
        buffers[clip.get()] = Buffer{clip, id};
        return id;
    }

    // Buffers of clips nobody holds any more. Voices hold their clip, so no bound voice uses these.
    void PurgeBuffers() {
        for (auto it = buffers.begin(); it != buffers.end();) {
            if (it->second.clip.expired()) {
                alDeleteBuffers(1, &it->second.id);
                it = buffers.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Returns 0 when OpenAL has no more sources to give. The voice then stays unbound, and Frame
    // tries again each frame while the voice runs. Settings made here are not touched by Unbind or
    // Apply, so a reused source needs no setup.
    ALuint AcquireSource() {
        if (!freeSources.empty()) {
            ALuint s = freeSources.back();
            freeSources.pop_back();
            return s;
        }
        alGetError();
        ALuint s = 0;
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR || s == 0) {
            if (!warnedVoices) PLOG_WARN("audio", "out of voices; extra sounds are silent");
            warnedVoices = true;
            return 0;
        }
        allSources.push_back(s);
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);  // positions are given in listener space
        alSourcef(s, AL_MAX_GAIN, kMaxGain);
        alSourcef(s, AL_ROLLOFF_FACTOR, 0.f);
        return s;
    }

    void Bind(Voice& v) {
        if (!open() || v.source || !Running(v) || !v.clip) return;
        ALuint buffer = BufferFor(v.clip);
        if (!buffer) return;
        ALuint s = AcquireSource();
        if (!s) return;
        v.source = s;
        alSourcei(s, AL_BUFFER, ALint(buffer));
        Apply(v, ListenerPose());
        if (v.position > 0) Seek(v);
        alSourcePlay(s);
    }

    // A seek lands inside the clip, at its last sample at the latest: OpenAL refuses an offset at or past
    // the end (and the browser's throws out of the call). A source that played to its end is rewound
    // first, which the browser's needs to seek it at all.
    static void Seek(const Voice& v) {
        ALint state = 0;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED) alSourceRewind(v.source);
        double last = double(std::max(0, v.clip->samples() - 1)) / double(v.clip->frequency());
        alSourcef(v.source, AL_SEC_OFFSET, float(std::clamp(v.position, 0.0, last)));
    }

    // The source has to stop before its buffer can be detached, and a buffer still attached could
    // not be deleted. The source itself goes back to the free list for the next voice.
    void Unbind(Voice& v) {
        if (!v.source) return;
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        freeSources.push_back(v.source);
        v.source = 0;
    }

    Pose ListenerPose() const {
        // Searched from the newest to the oldest, passing over inactive ones. With no active
        // listener, sound is heard from the origin, unrotated.
        for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
            if ((*it)->isActiveAndEnabled()) {
                Transform* t = (*it)->transform();
                return Pose{t->position(), t->rotation()};
            }
        return Pose{};
    }

    static float Pitch(const Voice& v) {
        return std::clamp(v.owner->pitch, 0.f, kMaxPitch);
    }

    // Gain, pitch, looping and listener-space position of a bound voice from its source's settings.
    void Apply(const Voice& v, const Pose& listener) {
        const AudioSource& src = *v.owner;
        glm::vec3 world = src.transform()->position();
        // The conjugate undoes the listener's rotation, given a unit quaternion. With an unrotated
        // listener at (1, 0, 0) and a source at (4, 0, 4), rel is (3, 0, 4) and the distance 5.
        // Fully positional with logarithmic fall-off from 1, that is a gain of 0.2.
        glm::vec3 rel = glm::conjugate(listener.rotation) * (world - listener.position);
        // The volume is held to 1 before scaling, so a boost above 1 can come only from
        // volumeScale; the product is capped at kMaxGain below.
        float gain = src.mute ? 0.f : std::clamp(src.volume, 0.f, 1.f) * v.volumeScale;
        gain *= src.DistanceGain(glm::length(rel));
        alSourcef(v.source, AL_GAIN, std::clamp(gain, 0.f, kMaxGain));
        // OpenAL expects a pitch above 0, so a stopped voice creeps on very slowly there while its
        // clock position stands still.
        alSourcef(v.source, AL_PITCH, std::max(Pitch(v), 1e-4f));
        alSourcei(v.source, AL_LOOPING, v.main && src.loop ? AL_TRUE : AL_FALSE);
        // Mostly-2D sources sit on the listener (no panning). Our +z is forward; OpenAL looks down -z.
        if (src.spatialBlend >= 0.5f)
            alSource3f(v.source, AL_POSITION, rel.x, rel.y, -rel.z);
        else
            alSource3f(v.source, AL_POSITION, 0.f, 0.f, 0.f);
    }

    void Resume(Voice& v);

    // Does not remove the voice from the map; the caller erases it afterwards, with its own
    // iterator. _main is cleared only if it still holds this id, so a newer main voice is not
    // forgotten.
    void Finish(uint32_t id, Voice& v) {
        Unbind(v);
        if (AudioSource* o = v.owner) {
            if (o->_main == id) o->_main = 0;
            std::erase(o->_oneShots, id);
        }
    }

    void Render(double seconds) {
#ifndef __EMSCRIPTEN__  // no loopback output in a browser
        renderedSeconds += seconds;
        int64_t target = std::llround(renderedSeconds * kCaptureRate);
        int64_t due = target - renderedSamples;
        while (due > 0) {
            size_t n = size_t(std::min<int64_t>(due, int64_t(kRenderChunk)));
            chunk.resize(n * kCaptureChannels);
            renderSamples(device, chunk.data(), ALCsizei(n));
            if (captureFile)
                sf_writef_float(captureFile, chunk.data(), sf_count_t(n));
            else if (capturePath.empty())
                captured.insert(captured.end(), chunk.begin(), chunk.end());
            due -= int64_t(n);
            renderedSamples += int64_t(n);
        }
#else
        (void)seconds;
#endif
    }

    // Settings are applied before rendering, so a capture hears this frame's values. The clock
    // moves after rendering, so a voice that ends in this frame is still heard in it.
    void Frame(float unscaledDt) {
        EnsureOpen();
        MakeCurrent();
        if (open()) {
            Pose listener = ListenerPose();
            for (auto& [id, v] : voices) {
                // Picks up voices that found no free source earlier, as another voice may have
                // given one back since.
                if (!v.source && Running(v)) Bind(v);
                if (v.source) Apply(v, listener);
            }
            if (output == Output::Loopback) Render(unscaledDt);
        }
        // The frame clock is the truth for every output: a voice lasts length / pitch of unscaled time.
        for (auto it = voices.begin(); it != voices.end();) {
            Voice& v = it->second;
            if (!Running(v)) {
                ++it;
                continue;
            }
            // At pitch 2 a frame of 0.1 s moves the voice 0.2 s through its clip. Voices without
            // an OpenAL source advance in the same way.
            v.position += double(unscaledDt) * Pitch(v);
            // Read anew each frame, because decoding can shorten a clip. The end test below allows
            // half a sample, about 0.011 ms at 44100 Hz, so that rounding in the summed steps does
            // not hold a finished voice for one more frame.
            double length = v.clip->length();
            if (v.main && v.owner->loop && length > 0) {
                // Keeps the overshoot, so loops stay in time: 2.5 s in a 2 s clip becomes 0.5. A
                // clip of length 0 fails the test above and ends instead of looping.
                v.position = std::fmod(v.position, length);
                ++it;
            } else if (v.position >= length - 0.5 / v.clip->frequency()) {
                Finish(it->first, v);
                it = voices.erase(it);
            } else {
                ++it;
            }
        }
        // Comes after the loop because a voice that just ended may have held the last reference to
        // its clip.
        if (open()) PurgeBuffers();
    }
};

AudioSystem::AudioSystem(Engine& engine) : _engine(engine), _impl(std::make_unique<Impl>()) {}

AudioSystem::~AudioSystem() {
    // Sources outlived by the system (never the case when the engine shuts down in order) forget it.
    for (AudioSource* s : _impl->sources) {
        s->_system = nullptr;
        s->_main = 0;
        s->_oneShots.clear();
    }
}

void AudioSystem::OnPhase(Phase phase, float) {
    if (phase != Phase::EndOfFrame) return;
    if (_impl->waitForFirstFrame) {
        // The first frame is on screen: the device opens with the next one, and the voices waiting for it
        // keep their start (their clocks do not run before anything can be heard).
        _impl->waitForFirstFrame = false;
        return;
    }
    _impl->Frame(_engine.time().unscaledDeltaTime);
}

void AudioSystem::OpenDeviceAfterFirstFrame() {
    Impl& m = *_impl;
    if (m.output == Output::NotOpened && !m.captureWanted) m.waitForFirstFrame = true;
}

void AudioSystem::EnableCapture(const std::string& wavPath) {
    Impl& m = *_impl;
    m.waitForFirstFrame = false;
    if (m.output == Output::Loopback && m.capturePath == wavPath) return;
    // Voices keep their place on the clock and rebind to the new device.
    m.Close();
    m.captureWanted = true;
    m.capturePath = wavPath;
    m.captured.clear();
    m.renderedSeconds = 0;
    m.renderedSamples = 0;
    m.EnsureOpen();
}

void AudioSystem::UseSilence() {
    Impl& m = *_impl;
    m.waitForFirstFrame = false;
    if (m.output == Output::Silent && !m.open()) return;
    m.Close();
    m.captureWanted = false;
    m.output = Output::Silent;
}

void AudioSystem::UseDevice() {
    Impl& m = *_impl;
    m.waitForFirstFrame = false;
    if (m.output == Output::Device) return;
    m.Close();
    m.captureWanted = false;
    m.EnsureOpen();
}

// Filled only by a capture without a path; otherwise the samples go to the file.
const std::vector<float>& AudioSystem::capturedSamples() const {
    return _impl->captured;
}
double AudioSystem::renderedSeconds() const {
    return _impl->renderedSeconds;
}
AudioSystem::Output AudioSystem::output() const {
    return _impl->output;
}
// Counts paused voices and those without an OpenAL source too.
int AudioSystem::voiceCount() const {
    return int(_impl->voices.size());
}

void AudioSystem::Register(AudioSource* source) {
    if (std::find(_impl->sources.begin(), _impl->sources.end(), source) == _impl->sources.end())
        _impl->sources.push_back(source);
}

// The source must still be alive here, since Finish writes to its voice ids. Its voices have to go
// with it, as they point back to it.
void AudioSystem::Unregister(AudioSource* source) {
    Impl& m = *_impl;
    m.MakeCurrent();
    for (auto it = m.voices.begin(); it != m.voices.end();) {
        if (it->second.owner == source) {
            m.Finish(it->first, it->second);
            it = m.voices.erase(it);
        } else {
            ++it;
        }
    }
    std::erase(m.sources, source);
}

void AudioSystem::AddListener(AudioListener* listener) {
    // Removing first avoids a double entry and moves a known listener to the end, which makes it
    // the preferred one.
    std::erase(_impl->listeners, listener);
    _impl->listeners.push_back(listener);
}
void AudioSystem::RemoveListener(AudioListener* listener) {
    std::erase(_impl->listeners, listener);
}

// Needs a clip and an owner. Ids start at 1, which leaves 0 to mean "no voice" in AudioSource. An
// id comes back even if no OpenAL source was free; that voice is silent but keeps time.
uint32_t AudioSystem::StartVoice(AudioSource* owner, std::shared_ptr<AudioClip> clip, float volumeScale,
                                 bool main, double offset) {
    Impl& m = *_impl;
    m.EnsureOpen();
    m.MakeCurrent();
    uint32_t id = m.nextVoice++;
    Impl::Voice& v = m.voices[id];
    v.owner = owner;
    v.volumeScale = std::max(0.f, volumeScale);
    v.main = main;
    // Reads the length through `clip`, so it must come before the move on the next line.
    v.position = std::clamp(offset, 0.0, double(clip->length()));
    v.clip = std::move(clip);
    m.Bind(v);
    return id;
}

// An id whose voice has ended is ignored. The id is taken by value because Finish erases it from
// the very list a caller may have read it from.
void AudioSystem::StopVoice(uint32_t voice) {
    Impl& m = *_impl;
    auto it = m.voices.find(voice);
    if (it == m.voices.end()) return;
    m.MakeCurrent();
    m.Finish(voice, it->second);
    m.voices.erase(it);
}

void AudioSystem::PauseVoice(uint32_t voice) {
    Impl& m = *_impl;
    auto it = m.voices.find(voice);
    if (it == m.voices.end() || it->second.paused) return;
    // This flag also stops the clock in Frame. The voice keeps its source, so it can go on from
    // the same spot.
    it->second.paused = true;
    m.MakeCurrent();
    // OpenAL pauses only a playing source; one that already ran out keeps our clock position instead.
    if (it->second.source && !m.allPaused) alSourcePause(it->second.source);
}

void AudioSystem::ResumeVoice(uint32_t voice) {
    Impl& m = *_impl;
    auto it = m.voices.find(voice);
    if (it == m.voices.end() || !it->second.paused) return;
    Impl::Voice& v = it->second;
    v.paused = false;
    if (m.allPaused) return;  // SetPaused(false) starts it
    m.MakeCurrent();
    m.Resume(v);
}

void AudioSystem::Impl::Resume(Voice& v) {
    if (!v.source) {
        Bind(v);
        return;
    }
    ALint state = 0;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    if (state != AL_PAUSED) Seek(v);
    alSourcePlay(v.source);
}

void AudioSystem::SetPaused(bool paused) {
    Impl& m = *_impl;
    if (m.allPaused == paused) return;
    m.allPaused = paused;
    m.MakeCurrent();
    // Sources hold first, then the device stops; on the way back the device runs before they resume.
    if (!paused) m.PauseDevice(false);
    for (auto& [id, v] : m.voices) {
        if (v.paused) continue;
        if (paused) {
            if (v.source) alSourcePause(v.source);
        } else {
            m.Resume(v);
        }
    }
    if (paused) m.PauseDevice(true);
}

bool AudioSystem::paused() const {
    return _impl->allPaused;
}
bool AudioSystem::devicePaused() const {
    return _impl->devicePaused;
}

// Ignores allPaused: a voice held by SetPaused still counts as playing. For an ended voice both
// this and VoicePaused are false.
bool AudioSystem::VoicePlaying(uint32_t voice) const {
    auto it = _impl->voices.find(voice);
    return it != _impl->voices.end() && !it->second.paused;
}
bool AudioSystem::VoicePaused(uint32_t voice) const {
    auto it = _impl->voices.find(voice);
    return it != _impl->voices.end() && it->second.paused;
}
bool AudioSystem::VoiceAlive(uint32_t voice) const {
    return _impl->voices.count(voice) > 0;
}

double AudioSystem::VoicePosition(uint32_t voice) const {
    auto it = _impl->voices.find(voice);
    return it == _impl->voices.end() ? 0.0 : it->second.position;
}

void AudioSystem::SetVoicePosition(uint32_t voice, double seconds) {
    Impl& m = *_impl;
    auto it = m.voices.find(voice);
    if (it == m.voices.end()) return;
    Impl::Voice& v = it->second;
    v.position = std::clamp(seconds, 0.0, double(v.clip->length()));
    if (!v.source) return;
    m.MakeCurrent();
    ALint state = 0;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    Impl::Seek(v);
    if (state == AL_STOPPED && m.Running(v)) alSourcePlay(v.source);
}

}  // namespace platform
