#pragma once
// SoundResourcesManager: the sound manager's clip tables, loaded by clip name from "Sounds/Effects" and
// "Sounds/Musics" when it is created.
#include <map>
#include <memory>
#include <string>

#include "core/vhbehaviour.h"
#include "platform/audio/audioclip.h"

namespace Varnholt::GameUtils {

class SoundResourcesManager : public VHBehaviour {
  public:
    static inline const std::string PATH_EFFECTS = "Sounds/Effects";
    static inline const std::string PATH_MUSICS = "Sounds/Musics";

    std::map<std::string, std::shared_ptr<platform::AudioClip>> effects;
    std::map<std::string, std::shared_ptr<platform::AudioClip>> musics;

    // Runs the registry hook, then fills both tables.
    void Awake() override;

    // Every clip under `folder` by its name (the file name without extension).
    static std::map<std::string, std::shared_ptr<platform::AudioClip>> LoadClips(const std::string& folder);
};

}  // namespace Varnholt::GameUtils
