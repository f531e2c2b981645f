#pragma once
// SoundManager: the framework's one player of sound effects and music. Effects are pooled per effect key
// (clip name + caller's key) and throttled by the caller's delta; music plays on one looping source. Both
// obey the configuration's switches and the player's persisted flags.
#include <map>
#include <memory>
#include <set>
#include <string>

#include "framework/basemanager.h"
#include "framework/soundelement.h"
#include "platform/audio/audioclip.h"
#include "platform/audio/audiosource.h"
#include "platform/data/prefabref.h"

namespace Varnholt::GameUtils {

class SoundResourcesManager;

class SoundManager : public BaseManager {
  public:
    // One effect request; each PlayEffect variant fills the fields it takes.
    struct SoundEffectSetup {
        float delta = 0.03f;
        std::string key;
        float volume = 1;
        float pitch = 1;
        bool loop = false;
        platform::Transform* spacialParent = nullptr;
        float spacialMaxDistance = 10;
    };

    // The sound object every effect instance is copied from (an object with a SoundElement and its audio
    // source). Empty: a built-in 2D source with the default distance curve.
    platform::PrefabRef pfSoundElement;
    // The effect every tap on a button or toggle plays (none when empty), at `clickVolume`; a tap on a
    // full-screen ad's own buttons plays nothing.
    std::string clickEffect;
    float clickVolume = 0.6f;

    void Awake() override;
    void OnDestroy() override;

    void PlayEffect(const std::string& song, float volume = 1, const std::string& key = "",
                    float delta = 0.03f);
    void PlayEffect(const std::string& song, float volume, float pitch, const std::string& key = "",
                    float delta = 0.03f);
    // A literal key would otherwise convert to the loop flag of the next variant.
    void PlayEffect(const std::string& song, float volume, float pitch, const char* key,
                    float delta = 0.03f) {
        PlayEffect(song, volume, pitch, std::string(key), delta);
    }
    void PlayEffect(const std::string& song, float volume, float pitch, bool loop,
                    const std::string& key = "", float delta = 0.03f);
    void PlayEffect(const std::string& song, float volume, float pitch, platform::Transform* spacialParent,
                    float spacialMaxDistance, bool loop = false, const std::string& key = "",
                    float delta = 0.03f);
    void PlayEffect(const std::string& song, const SoundEffectSetup& setup);

    // `song` here is an effect key (clip name + key). Pause and resume act on looping effects only.
    void PauseEffect(const std::string& song);
    void UnPauseEffect(const std::string& song);
    void StopEffect(const std::string& song);
    platform::AudioSource* GetEffectAudioSource(const std::string& song);

    void PlayMusic(const std::string& song, float volume = 0.5f);
    void PauseMusic();
    void UnPauseMusic();
    void StopMusic();
    bool CanMusic() const;
    // Resumes or pauses the music source by the player's music flag (the settings toggle calls it).
    void CheckStartStopMusic();

    std::shared_ptr<platform::AudioClip> GetEffectAudioClip(const std::string& song) const;
    std::shared_ptr<platform::AudioClip> GetMusicAudioClip(const std::string& song) const;

    // The live effect instances by effect key, the clip tables and the music source.
    const std::map<std::string, platform::Ref<SoundElement>>& effects() const { return _effects; }
    SoundResourcesManager* resources() const { return _rc.get(); }
    platform::AudioSource* musicSource() const { return _audioSourceMusics.get(); }

  private:
    // A sound that is missing or did not load is named once, not at every play.
    void ReportOnce(const std::string& line);
    std::set<std::string> _reported;
    bool CanEffect() const;
    void PlayClick();
    int _clickListener = -1;
    SoundElement* NewElement(const std::string& song);
    void PauseOrResume(const std::string& song, bool pause);

    platform::Ref<platform::AudioSource> _audioSourceMusics;
    std::map<std::string, platform::Ref<SoundElement>> _effects;
    platform::Ref<SoundResourcesManager> _rc;
};

}  // namespace Varnholt::GameUtils
