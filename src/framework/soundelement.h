#pragma once
// SoundElement: one pooled effect instance of the sound manager: its audio source, the game time before
// which it may not start again, and a callback run when its object is destroyed.
#include <functional>

#include "platform/audio/audiosource.h"
#include "platform/core/behaviour.h"
#include "platform/core/object.h"

namespace Varnholt::GameUtils {

class SoundElement : public platform::Behaviour {
  public:
    platform::Ref<platform::AudioSource> audioSource;
    float time = 0;
    std::function<void()> onDestroyAction;

    void OnDestroy() override {
        if (onDestroyAction) onDestroyAction();
    }
};

}  // namespace Varnholt::GameUtils
