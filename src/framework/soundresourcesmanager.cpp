#include "framework/soundresourcesmanager.h"

#include "platform/data/resources.h"

namespace Varnholt::GameUtils {

using platform::AudioClip;
using platform::Resources;

void SoundResourcesManager::Awake() {
    VHBehaviour::Awake();
    effects = LoadClips(PATH_EFFECTS);
    musics = LoadClips(PATH_MUSICS);
}

std::map<std::string, std::shared_ptr<AudioClip>> SoundResourcesManager::LoadClips(
    const std::string& folder) {
    std::map<std::string, std::shared_ptr<AudioClip>> out;
    for (const std::string& path : Resources::List<AudioClip>(folder))
        if (auto clip = Resources::Load<AudioClip>(path)) out[path.substr(path.rfind('/') + 1)] = clip;
    return out;
}

}  // namespace Varnholt::GameUtils
