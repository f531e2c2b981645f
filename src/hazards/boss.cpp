#include "hazards/boss.h"

#include <algorithm>

#include "platform/data/registry.h"

namespace Varnholt {

void Boss::LostLife(float amount) {
    life = std::max(0.f, life - amount);
}

}  // namespace Varnholt

PLATFORM_REGISTER_COMPONENT(Varnholt::Boss) {
    type.Field("life", &Varnholt::Boss::life);
}
