#pragma once
// ServiceAnswers: what the simulated outside services answer asynchronously (a start finishing, the
// attribution data arriving). A real service calls back later on the main thread; here the answer waits
// in a queue until the next Poll, which the framework runs once a frame, so it never arrives inside the
// call that asked for it.
#include <functional>

namespace platform {

class ServiceAnswers {
  public:
    static void Queue(std::function<void()> answer);
    // Delivers every answer queued before this call, in order.
    static void Poll();
    static void Clear();
};

}  // namespace platform
