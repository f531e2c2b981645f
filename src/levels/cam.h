#pragma once
// Cam: the camera rig that frames the mecha.
#include "core/vhbehaviour.h"

namespace Varnholt {
class Cam : public VHBehaviour {};
}  // namespace Varnholt
