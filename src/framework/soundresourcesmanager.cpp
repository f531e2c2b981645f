/*
 * Fills the effect and music clip tables once, when Awake runs, after the base class's own
 * start-up.
 */
#include "framework/soundresourcesmanager.h"

namespace Varnholt::GameUtils {

void SoundResourcesManager::Awake() {
    AResourcesManager::Awake();
    effects = LoadDictionary<platform::AudioClip>(PATH_EFFECTS);
    musics = LoadDictionary<platform::AudioClip>(PATH_MUSICS);
}

}  // namespace Varnholt::GameUtils
