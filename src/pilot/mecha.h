#pragma once
// Mecha: the walking machine the pilot drives; stands at the world origin.
// Until its locomotion and abilities are built it carries the references the level set-up needs.
#include "core/vhbehaviour.h"

namespace platform {
class Animator;
}

namespace Varnholt {

class Mecha : public VHBehaviour {
  public:
    platform::Ref<platform::Animator> animator;
    platform::Ref<platform::Transform> Departure;
    platform::Ref<platform::GameObject> MechaCanvas;
    bool charge = false;
};

}  // namespace Varnholt
