#pragma once
// AudioSystem: the engine's sound output (device, mixing, listener, voices); silent when no device exists.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace platform {

class AudioClip;
class AudioSource;
class AudioListener;

class AudioSystem final : public ISystem {
  public:
    enum class Output {
        NotOpened,  // nothing played yet
        Device,     // the platform's sound device
        Loopback,   // mixed in step with the frame clock and captured
        Silent,     // no device: every call works, voices follow the clock
    };
    static constexpr int kCaptureRate = 44100;
    static constexpr int kCaptureChannels = 2;

    explicit AudioSystem(Engine& engine);
    ~AudioSystem() override;

    unsigned phases() const override { return unsigned(Phase::EndOfFrame); }
    void OnPhase(Phase phase, float dt) override;
    int order() const override { return 1000; }  // after everything else that ends the frame

    // Mixes through a loopback device instead of the sound device: each frame renders exactly that frame's
    // unscaled delta of samples (stereo, kCaptureRate). With a path, the mix is written there as 16-bit WAV,
    // complete when the engine shuts down; with an empty path it is kept in memory (capturedSamples()).
    void EnableCapture(const std::string& wavPath);
    // Interleaved stereo samples in -1..1, captured since EnableCapture("").
    const std::vector<float>& capturedSamples() const;
    // Plays nothing and opens no device from now on (until EnableCapture): voices still follow the clock
    // and clips are not decoded. For runs nobody listens to.
    void UseSilence();
    // Plays through the platform's sound device from now on, opened at once, even in a headless run (a run
    // with ALSOFT_DRIVERS=null exercises a real device that nobody hears).
    void UseDevice();
    // The sound device opens once the first frame has been shown, not with the first sound: a window's
    // start reaches its first picture sooner. Voices started before then wait for it at their start, so
    // nothing is cut; they sound one frame late. Any of the three calls above ends the wait.
    void OpenDeviceAfterFirstFrame();
    double renderedSeconds() const;

    // Pauses all sound at once (the app went to the background): clocks stop, voices keep their place,
    // and sources still read as playing. Sources paused on their own stay paused on resume.
    void SetPaused(bool paused);
    bool paused() const;
    // While paused, the sound device itself is stopped too (ALC_SOFT_pause_device), so a phone's audio
    // stack idles while the app is away; true only while it really is.
    bool devicePaused() const;

    Output output() const;
    int voiceCount() const;  // voices playing or paused

    // Internal, for AudioSource and AudioListener.
    void Register(AudioSource* source);
    void Unregister(AudioSource* source);
    void AddListener(AudioListener* listener);
    void RemoveListener(AudioListener* listener);
    uint32_t StartVoice(AudioSource* owner, std::shared_ptr<AudioClip> clip, float volumeScale, bool main,
                        double offset);
    void StopVoice(uint32_t voice);
    void PauseVoice(uint32_t voice);
    void ResumeVoice(uint32_t voice);
    bool VoicePlaying(uint32_t voice) const;  // playing and not paused
    bool VoicePaused(uint32_t voice) const;
    bool VoiceAlive(uint32_t voice) const;
    double VoicePosition(uint32_t voice) const;
    void SetVoicePosition(uint32_t voice, double seconds);

  private:
    struct Impl;
    Engine& _engine;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
