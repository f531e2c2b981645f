/*
 * Plays sound effects and music, once the configuration's switches and the player's flags allow
 * it. Every effect request, from game code or a UI click, ends in one PlayEffect that finds the
 * clip, then finds or creates the pooled SoundElement for clip name plus key and starts its audio
 * source. An instance leaves _effects when its object is destroyed. Music bypasses that pool:
 * PlayMusic creates its single source on first use, and the other music controls do nothing until
 * then. Awake must run first, because it creates the clip tables both paths read.
 */
#include "framework/soundmanager.h"

#include "framework/soundresourcesmanager.h"
#include "framework/vhdatamanager.h"
#include "framework/vhmanager.h"
#include "platform/core/time.h"
#include "platform/data/prefab.h"
#include "platform/ui/uisystem.h"

namespace Varnholt::GameUtils {

using namespace platform;

void SoundManager::Awake() {
    BaseManager::Awake();
    _rc = CreateChildComponent<SoundResourcesManager>();
    if (Engine* engine = Engine::currentOrNull()) {
        Ref<SoundManager> self(this);
        // The listener id is kept so that OnDestroy can unsubscribe. The lambda still checks its
        // Ref, so a click that arrives after the manager is gone does nothing.
        _clickListener = engine->System<UISystem>().onClick.AddListener([self](GameObject*) {
            if (self) self->PlayClick();
        });
    }
}

void SoundManager::OnDestroy() {
    // An id of -1 means Awake never subscribed, because there was no engine. The reset below keeps
    // a second call from removing the listener twice.
    if (Engine* engine = Engine::currentOrNull(); engine && _clickListener >= 0)
        engine->System<UISystem>().onClick.RemoveListener(_clickListener);
    _clickListener = -1;
    BaseManager::OnDestroy();
}

void SoundManager::PlayClick() {
    if (clickEffect.empty()) return;
    // A full-screen ad is the ad service's own screen: its close and skip buttons are not the game's.
    VHManager* vh = vhManager();
    if (vh && vh->IsAdOnScreen()) return;
    PlayEffect(clickEffect, clickVolume, 1, "", 0.03f);
}

// The positional variants only fill a SoundEffectSetup and pass it on. Whatever a variant does not
// take keeps the struct's default, here pitch 1, no loop and no spatial parent.
void SoundManager::PlayEffect(const std::string& song, float volume, const std::string& key, float delta) {
    PlayEffect(song, SoundEffectSetup{.delta = delta, .key = key, .volume = volume});
}

void SoundManager::PlayEffect(const std::string& song, float volume, float pitch, const std::string& key,
                              float delta) {
    PlayEffect(song, SoundEffectSetup{.delta = delta, .key = key, .volume = volume, .pitch = pitch});
}

void SoundManager::PlayEffect(const std::string& song, float volume, float pitch, bool loop,
                              const std::string& key, float delta) {
    PlayEffect(song,
               SoundEffectSetup{.delta = delta, .key = key, .volume = volume, .pitch = pitch, .loop = loop});
}

void SoundManager::PlayEffect(const std::string& song, float volume, float pitch, Transform* spacialParent,
                              float spacialMaxDistance, bool loop, const std::string& key, float delta) {
    PlayEffect(song, SoundEffectSetup{.delta = delta,
                                      .key = key,
                                      .volume = volume,
                                      .pitch = pitch,
                                      .loop = loop,
                                      .spacialParent = spacialParent,
                                      .spacialMaxDistance = spacialMaxDistance});
}

void SoundManager::ReportOnce(const std::string& line) {
    // The whole text is the set's key, so a second missing clip is still reported while a repeat
    // of the first stays silent for this manager's lifetime.
    if (_reported.insert(line).second) Log::Error("sound", line);
}

// Needs both the configuration's switch and the player's saved flag. While the manager, its
// configuration or its data manager is absent the answer is no, so early requests are silent.
bool SoundManager::CanEffect() const {
    VHManager* vh = vhManager();
    if (!vh || !vh->vhConfig || !vh->vhConfig->SoundEffect) return false;
    return vh->dataManager && vh->dataManager->GetSoundEffect();
}

bool SoundManager::CanMusic() const {
    VHManager* vh = vhManager();
    if (!vh || !vh->vhConfig || !vh->vhConfig->SoundMusic) return false;
    return vh->dataManager && vh->dataManager->GetSoundMusic();
}

SoundElement* SoundManager::NewElement(const std::string& song) {
    const std::string name = "AudioSourceEffects-" + song;
    if (pfSoundElement) {
        if (GameObject* go = Instantiate(pfSoundElement, transform())) {
            go->SetName(name);
            // The search includes inactive children. A template without a SoundElement is
            // destroyed at once and the built-in object below takes its place, so the caller
            // always gets an element.
            if (auto* element = go->GetComponentInChildren<SoundElement>(true)) return element;
            PLOG_ERROR("sound", "[SOUNDMANAGER] the sound element template has no SoundElement");
            DestroyImmediate(go);
        }
    }
    // The built-in sound object: a 2D source that plays nothing by itself, with the distance curve of
    // spatial effects.
    GameObject* go = GameObject::Create(name, transform());
    auto* source = go->AddComponent<AudioSource>();
    source->playOnAwake = false;
    source->customRolloff = {{0.f, 1.f}, {0.2f, 0.5f}, {1.f, 0.f}};
    auto* element = go->AddComponent<SoundElement>();
    element->audioSource = source;
    return element;
}

void SoundManager::PlayEffect(const std::string& song, const SoundEffectSetup& setup) {
    // Entries whose object is already gone are removed first, so an entry found below can be
    // dereferenced without a null check.
    std::erase_if(_effects, [](const auto& e) { return !e.second; });
    if (!CanEffect()) return;
    auto clip = GetEffectAudioClip(song);
    if (!clip) {
        ReportOnce("[SOUNDMANAGER] EFFECT NOT FOUND " + song);
        return;
    }
    const std::string effectKey = song + setup.key;
    auto it = _effects.find(effectKey);
    const float now = Time::time();
    // Too soon after the last start: dropped, and whatever that instance plays goes on.
    if (it != _effects.end() && now < it->second->time) return;

    SoundElement* element = nullptr;
    if (it != _effects.end()) {
        element = it->second.get();
    } else {
        element = NewElement(song);
        Ref<SoundManager> self(this);
        // An instance attached to another object can be destroyed along with it at any time, so it
        // removes its own entry. The key is captured by value because the local string is gone by
        // then.
        element->onDestroyAction = [self, effectKey] {
            if (self) self->_effects.erase(effectKey);
        };
        _effects[effectKey] = element;
    }
    element->time = now + setup.delta;

    AudioSource* source = element->audioSource.get();
    // The built-in element always has a source, but one copied from a template has only what the
    // template assigned.
    if (!source) return;
    source->volume = setup.volume;
    source->pitch = setup.pitch;
    if (setup.spacialParent) {
        // The instance follows that object and is destroyed with it.
        source->transform()->SetParent(setup.spacialParent, false);
        source->transform()->SetLocalPosition({0, 0, 0});
        source->maxDistance = setup.spacialMaxDistance;
        source->spatialBlend = 1;
        source->rolloffMode = AudioRolloffMode::Custom;
    }
    // The source's loop flag is also what PauseOrResume tests, so only effects started through
    // this branch can be paused by key.
    if (setup.loop) {
        source->SetClip(clip);
        source->loop = true;
        source->Play();
    } else {
        source->PlayOneShot(clip);
    }
}

// An unknown key is ignored silently, since the effect may never have started or its object may be
// gone. A known effect that does not loop is reported once.
void SoundManager::PauseOrResume(const std::string& song, bool pause) {
    auto it = _effects.find(song);
    if (it == _effects.end()) return;
    AudioSource* source = it->second ? it->second->audioSource.get() : nullptr;
    if (!source || !source->loop) {
        ReportOnce("[SOUNDMANAGER] EFFECT NOT FOUND OR NOT LOOPING " + song);
        return;
    }
    if (pause)
        source->Pause();
    else
        source->UnPause();
}

void SoundManager::PauseEffect(const std::string& song) {
    PauseOrResume(song, true);
}
void SoundManager::UnPauseEffect(const std::string& song) {
    PauseOrResume(song, false);
}

void SoundManager::StopEffect(const std::string& song) {
    // The instance stays in _effects after the stop, so the next PlayEffect with the same key
    // reuses it. An unknown key is reported by the lookup.
    if (AudioSource* source = GetEffectAudioSource(song)) source->Stop();
}

AudioSource* SoundManager::GetEffectAudioSource(const std::string& song) {
    auto it = _effects.find(song);
    if (it == _effects.end()) {
        ReportOnce("[SOUNDMANAGER] EFFECT NOT FOUND " + song);
        return nullptr;
    }
    return it->second ? it->second->audioSource.get() : nullptr;
}

void SoundManager::PlayMusic(const std::string& song, float volume) {
    // A request made while music is off is dropped and not remembered; turning music on later
    // resumes only what the source already held.
    if (!CanMusic()) return;
    if (!_audioSourceMusics) {
        GameObject* go = GameObject::Create("AudioSourceMusics", transform());
        auto* source = go->AddComponent<AudioSource>();
        source->playOnAwake = false;
        source->loop = true;
        _audioSourceMusics = source;
    }
    auto clip = GetMusicAudioClip(song);
    // The current clip is replaced only after the new one is found, so a wrong name leaves the
    // music that is playing untouched.
    if (!clip) {
        ReportOnce("[SOUNDMANAGER] MUSIC NOT FOUND " + song);
        return;
    }
    _audioSourceMusics->SetClip(clip);
    _audioSourceMusics->volume = volume;
    _audioSourceMusics->Play();
}

void SoundManager::PauseMusic() {
    if (_audioSourceMusics) _audioSourceMusics->Pause();
}

void SoundManager::UnPauseMusic() {
    // The check keeps a resume from game code from overriding a player who has turned music off.
    if (_audioSourceMusics && CanMusic()) _audioSourceMusics->UnPause();
}

void SoundManager::StopMusic() {
    // Clearing the clip keeps the source itself, which the next PlayMusic fills again.
    if (_audioSourceMusics) _audioSourceMusics->SetClip(nullptr);
}

void SoundManager::CheckStartStopMusic() {
    if (!_audioSourceMusics) return;
    VHManager* vh = vhManager();
    // The configuration's switch is not tested here: the source exists only after a PlayMusic that
    // passed CanMusic.
    if (vh && vh->dataManager && vh->dataManager->GetSoundMusic())
        _audioSourceMusics->UnPause();
    else
        _audioSourceMusics->Pause();
}

std::shared_ptr<AudioClip> SoundManager::GetEffectAudioClip(const std::string& song) const {
    if (!_rc) return nullptr;
    auto it = _rc->effects.find(song);
    // An unknown name and a table entry holding no clip both give null, and PlayEffect treats them
    // alike.
    return it == _rc->effects.end() ? nullptr : it->second;
}

std::shared_ptr<AudioClip> SoundManager::GetMusicAudioClip(const std::string& song) const {
    if (!_rc) return nullptr;
    auto it = _rc->musics.find(song);
    return it == _rc->musics.end() ? nullptr : it->second;
}

}  // namespace Varnholt::GameUtils
