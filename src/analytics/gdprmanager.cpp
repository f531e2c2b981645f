#include "analytics/gdprmanager.h"

namespace Varnholt::GameUtils {

void GdprManager::Show(std::function<void()> action) {
    if (action) action();
}

}  // namespace Varnholt::GameUtils
