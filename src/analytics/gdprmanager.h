#pragma once
// GdprManager: the privacy consent screen.
// Placeholder: the screen is not built yet; Show keeps the stored answers and runs its callback at once.
#include <functional>

#include "framework/basemanager.h"

namespace Varnholt::GameUtils {

class GdprManager : public BaseManager {
  public:
    void Show(std::function<void()> action);
};

}  // namespace Varnholt::GameUtils
