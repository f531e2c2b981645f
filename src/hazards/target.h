#pragma once
// AHazardTarget: the mecha as the hazards see it (the mecha itself lives above them, in pilot/): where it
// stands, whether it flies, the hit it takes, and the watch that keeps thrown things off its cockpit. The
// pilot names its current mecha here when it sets up a level.
#include "core/vhbehaviour.h"

namespace Varnholt {

class AHazardTarget : public VHBehaviour {
  public:
    // The pilot's current mecha, or null.
    static AHazardTarget* Current() { return _current.get(); }
    static void SetCurrent(AHazardTarget* target) { _current = target; }

    virtual bool IsFlying() const = 0;
    virtual void ImpactDamage() = 0;
    virtual void KeepOffCockpit(platform::GameObject* thrown) = 0;

  private:
    static inline platform::Ref<AHazardTarget> _current;
};

}  // namespace Varnholt
