/*
 * Forwards an effect to the sound manager with a newly drawn pitch; does nothing without a
 * manager.
 */
#include "levels/game_reads.h"

#include "platform/core/random.h"

namespace Varnholt {

void PlayPilotSound(const std::string& song, float volume) {
    GameUtils::SoundManager* sound = Sound();
    if (!sound) return;
    sound->PlayEffect(song, volume, platform::Random::Range(0.8f, 1.2f), std::string(), 0.03f);
}

}  // namespace Varnholt
