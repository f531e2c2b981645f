#pragma once
// VHManager: the framework root; one instance lives for the whole run and survives scene loads.
#include "core/vhbehaviour.h"

namespace Varnholt::GameUtils {

class VHManager : public VHBehaviour {
public:
    static inline platform::Ref<VHManager> instance;
    void Awake() override;
};

}  // namespace Varnholt::GameUtils
