// Audio clips as loadable assets (.wav, .ogg) and the audio components' fields, for prefabs and scenes.
#include "platform/audio/audioclip.h"
#include "platform/audio/audiosource.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"
#include "platform/data/resources.h"

namespace platform {

namespace {
std::shared_ptr<AudioClip> LoadClipAsset(const AssetFile& f) {
    std::string error;
    // Only the header at load: a game start fills its sound tables without decoding every effect.
    auto clip = AudioClip::Open(f.file.string(), error);
    if (!clip)
        PLOG_WARN("data", "audio clip '" << f.path << "': " << error);
    else
        clip->SetName(f.name);
    return clip;
}
}  // namespace

PLATFORM_REGISTER_ASSET_LOADER(AudioClip, &LoadClipAsset, ".wav", ".ogg");

PLATFORM_REGISTER_ENUM(AudioRolloffMode, {{"Logarithmic", AudioRolloffMode::Logarithmic},
                                          {"Linear", AudioRolloffMode::Linear},
                                          {"Custom", AudioRolloffMode::Custom}});

PLATFORM_REGISTER_COMPONENT(AudioSource) {
    type.Property("clip", &AudioSource::clip, &AudioSource::SetClip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance)
        .Field("rolloffMode", &AudioSource::rolloffMode)
        .Field("customRolloff", &AudioSource::customRolloff)
        .ReadOnly("isPlaying", &AudioSource::isPlaying)
        .ReadOnly("time", &AudioSource::time);
}

PLATFORM_REGISTER_COMPONENT(AudioListener) {}

}  // namespace platform
