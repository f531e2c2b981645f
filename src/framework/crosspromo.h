#pragma once
// Ads: the cross-promotion component; the framework finds and keeps it, and nothing shows or plays it.
#include "platform/core/behaviour.h"

namespace Varnholt::GameUtils {

class Ads : public platform::Behaviour {};

}  // namespace Varnholt::GameUtils
