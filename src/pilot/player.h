#pragma once
// Player: the pilot who runs around the cockpit.
#include "core/vhbehaviour.h"

namespace Varnholt {
class Player : public VHBehaviour {};
}  // namespace Varnholt
