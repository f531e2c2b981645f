/*
 * Maps a component's play, pause and stop calls onto numbered voices held by AudioSystem, and
 * works out the gain for a distance. A source joins the system through Attach before its first
 * voice starts; Detach ends its voices and cuts the link. The ids sit in _main and _oneShots, and
 * the system clears them itself when a voice ends, so both can change during a call that stops a
 * voice. AudioListener adds itself to the system while enabled.
 */
#include "platform/audio/audiosource.h"

#include <algorithm>

#include "platform/audio/audioclip.h"
#include "platform/audio/audiosystem.h"
#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace platform {

namespace {
// One-shots beyond this many on one source replace the oldest, so a runaway caller cannot pile voices up.
constexpr size_t kMaxOneShots = 32;

// Outside the points the nearest end value holds, and an empty curve gives 1. The points (0, 1)
// and (1, 0) give 0.75 at x = 0.25.
float EvaluateCurve(const std::vector<glm::vec2>& curve, float x) {
    if (curve.empty()) return 1.f;
    if (x <= curve.front().x) return curve.front().y;
    for (size_t i = 1; i < curve.size(); ++i) {
        const glm::vec2 a = curve[i - 1], b = curve[i];
        if (x <= b.x) return b.x > a.x ? a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) : b.y;
    }
    return curve.back().y;
}
}  // namespace

AudioSource::~AudioSource() {
    Detach();
}

// _system doubles as the mark of being registered, so repeated calls do nothing more. The game
// object must already be in a scene.
AudioSystem* AudioSource::Attach() {
    if (!_system) {
        _system = &gameObject()->scene()->engine().System<AudioSystem>();
        _system->Register(this);
    }
    return _system;
}

// Runs from OnDestroy and again from the destructor; the second run stops at the null check.
void AudioSource::Detach() {
    if (!_system) return;
    _system->Unregister(this);  // ends every voice of this source
    _system = nullptr;
    _main = 0;
    _oneShots.clear();
}

void AudioSource::Awake() {
    Attach();
}

void AudioSource::OnEnable() {
    Attach();
    if (playOnAwake && _clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}
void AudioSource::OnDestroy() {
    Detach();
}

// A true result also means _system is set, which Play and PlayOneShot rely on without checking.
// The warning comes once in the life of a source.
bool AudioSource::CanPlay(const char* what) {
    // Before its creation hook (inside a scene load) a source on an active object may already play.
    if (enabled() && !destroyPending() && gameObject()->activeInHierarchy()) {
        Attach();
        return true;
    }
    if (!_warnedDisabled)
        PLOG_WARN("audio", "cannot " << what << " on the disabled audio source of '" << name() << "'");
    _warnedDisabled = true;
    return false;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    // Setting the same clip again leaves its voice running.
    if (clip == _clip) return;
    if (_system && _main) _system->StopVoice(_main);
    _main = 0;
    _clip = std::move(clip);
}

void AudioSource::Play() {
    if (!_clip || !CanPlay("play")) return;
    // The old voice has to end before _main takes the new id, as the old id is the only handle to
    // it.
    if (_main) _system->StopVoice(_main);
    _main = _system->StartVoice(this, _clip, 1.f, true, _startTime);
    // A start time serves one Play; the next starts from 0 unless SetTime is called again.
    _startTime = 0;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    PLOG_FAIL_COND(!clip, "audio", "PlayOneShot without a clip on '" << name() << "'");
    if (!CanPlay("play a one-shot")) return;
    if (_oneShots.size() >= kMaxOneShots) _system->StopVoice(_oneShots.front());  // removes it from the list
    _oneShots.push_back(_system->StartVoice(this, std::move(clip), volumeScale, false, 0));
}

void AudioSource::Pause() {
    if (!_system) return;
    if (_main) _system->PauseVoice(_main);
    for (uint32_t v : _oneShots) _system->PauseVoice(v);
}

void AudioSource::UnPause() {
    if (!_system) return;
    if (_main) _system->ResumeVoice(_main);
    for (uint32_t v : _oneShots) _system->ResumeVoice(v);
}

void AudioSource::Stop() {
    if (!_system) return;
    // StopVoice edits _main and _oneShots through the voice's end; work on copies.
    uint32_t main = _main;
    auto shots = _oneShots;
    if (main) _system->StopVoice(main);
    for (uint32_t v : shots) _system->StopVoice(v);
    _main = 0;
    _oneShots.clear();
    _startTime = 0;
}

// Looks at each voice's own pause flag, so it stays true while AudioSystem::SetPaused holds all
// sound.
bool AudioSource::isPlaying() const {
    if (!_system) return false;
    if (_main && _system->VoicePlaying(_main)) return true;
    return std::any_of(_oneShots.begin(), _oneShots.end(),
                       [this](uint32_t v) { return _system->VoicePlaying(v); });
}

bool AudioSource::isPaused() const {
    // One running voice outweighs the paused ones: a paused main clip under a running one-shot
    // counts as playing.
    if (!_system || isPlaying()) return false;
    if (_main && _system->VoicePaused(_main)) return true;
    return std::any_of(_oneShots.begin(), _oneShots.end(),
                       [this](uint32_t v) { return _system->VoicePaused(v); });
}

float AudioSource::time() const {
    if (_system && _main) return float(_system->VoicePosition(_main));
    return _startTime;
}

// With a main voice this seeks at once; otherwise the time is kept for Play. Without a clip there
// is no length to limit it by, and StartVoice does that later.
void AudioSource::SetTime(float seconds) {
    seconds = std::max(0.f, seconds);
    if (_system && _main)
        _system->SetVoicePosition(_main, seconds);
    else
        _startTime = _clip ? std::min(seconds, _clip->length()) : seconds;  // where the next Play starts
}

float AudioSource::DistanceGain(float distance) const {
    float blend = std::clamp(spatialBlend, 0.f, 1.f);
    if (blend <= 0.f) return 1.f;
    // These floors keep the divisions defined and the order minD <= maxD, which std::clamp
    // requires.
    float minD = std::max(minDistance, 1e-4f);
    float maxD = std::max(maxDistance, minD);
    float att = 1.f;
    switch (rolloffMode) {
        case AudioRolloffMode::Logarithmic:
            att = minD / std::clamp(distance, minD, maxD);
            break;
        case AudioRolloffMode::Linear:
            // With 10 and 50 as limits, a distance of 20 gives 0.75. If the limits coincide there
            // is no ramp, just a step from 1 to 0 past minD.
            att = maxD > minD ? 1.f - std::clamp((distance - minD) / (maxD - minD), 0.f, 1.f)
                              : (distance <= minD ? 1.f : 0.f);
            break;
        case AudioRolloffMode::Custom:
            att = EvaluateCurve(customRolloff, maxDistance > 0 ? distance / maxDistance : 1.f);
            break;
    }
    // Blends between no fall-off and the full one: att = 0.25 at a blend of 0.5 gives 0.625.
    return 1.f + (att - 1.f) * blend;
}

AudioListener::~AudioListener() {
    if (_system) _system->RemoveListener(this);
}

void AudioListener::OnEnable() {
    if (!_system) _system = &gameObject()->scene()->engine().System<AudioSystem>();
    // Enabling again moves this listener to the end of the list, where the system looks first.
    _system->AddListener(this);
}

void AudioListener::OnDisable() {
    if (_system) _system->RemoveListener(this);
}

}  // namespace platform
