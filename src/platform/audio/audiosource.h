#pragma once
// AudioSource: plays clips from its game object's position (2D or 3D); AudioListener: the ears, on the
// camera.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/component.h"

namespace platform {

class AudioClip;
class AudioSystem;

enum class AudioRolloffMode {
    Logarithmic,  // gain minDistance / distance, no further fall past maxDistance
    Linear,       // 1 at minDistance down to 0 at maxDistance
    Custom,       // customRolloff over distance / maxDistance
};

class AudioSource final : public Component {
  public:
    AudioSource() = default;
    ~AudioSource() override;

    // Settings read when a voice starts and again every frame, so changes reach playing sounds.
    float volume = 1;         // 0..1
    float pitch = 1;          // playback speed, 0..10; also shortens or stretches the sound
    bool loop = false;        // the main clip restarts at its end
    bool mute = false;        // plays on, silently
    bool playOnAwake = true;  // Play() whenever the source becomes enabled with a clip
    float spatialBlend = 0;   // 0: 2D (no panning, no distance fall-off), 1: fully positional
    float minDistance = 1;
    float maxDistance = 500;
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
    // Gain against distance / maxDistance, as points sorted by x; linear between points.
    std::vector<glm::vec2> customRolloff{{0.f, 1.f}, {1.f, 0.f}};

    const std::shared_ptr<AudioClip>& clip() const { return _clip; }
    // A different clip stops the main voice (one-shots play on).
    void SetClip(std::shared_ptr<AudioClip> clip);

    // Starts the clip from its beginning (restarts it if it plays).
    void Play();
    // Plays a clip once over whatever the source plays; one-shots overlap and are not looped.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1);
    // Pause and UnPause act on every voice of the source; Stop ends them all.
    void Pause();
    void UnPause();
    void Stop();
    // A voice of this source plays and is not paused.
    bool isPlaying() const;
    bool isPaused() const;
    // Position of the main clip in seconds.
    float time() const;
    void SetTime(float seconds);

    // The gain that distance and spatialBlend give at `distance` from the listener (1 when 2D).
    float DistanceGain(float distance) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class AudioSystem;
    AudioSystem* Attach();
    void Detach();
    bool CanPlay(const char* what);

    std::shared_ptr<AudioClip> _clip;
    AudioSystem* _system = nullptr;
    uint32_t _main = 0;               // voice of the main clip, 0 when none
    std::vector<uint32_t> _oneShots;  // voices of one-shots
    float _startTime = 0;             // SetTime while stopped: where the next Play starts
    bool _warnedDisabled = false;
};

// The listener: its transform is where sound is heard from. The most recently enabled one is in use.
class AudioListener final : public Component {
  public:
    ~AudioListener() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    AudioSystem* _system = nullptr;
};

}  // namespace platform
