#pragma once
// SoundResourcesManager: the sound manager's clip tables, loaded by clip name from "Sounds/Effects" and
// "Sounds/Musics" when it is created.
#include <map>
#include <memory>
#include <string>

#include "framework/aresourcesmanager.h"
#include "platform/audio/audioclip.h"

namespace Varnholt::GameUtils {

class SoundResourcesManager : public AResourcesManager {
  public:
    static inline const std::string PATH_EFFECTS = "Sounds/Effects";
    static inline const std::string PATH_MUSICS = "Sounds/Musics";

    std::map<std::string, std::shared_ptr<platform::AudioClip>> effects;
    std::map<std::string, std::shared_ptr<platform::AudioClip>> musics;

    // Runs the registry hook, then fills both tables.
    void Awake() override;
};

}  // namespace Varnholt::GameUtils
