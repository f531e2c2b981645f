#include "platform/services/answers.h"

#include <vector>

namespace platform {
namespace {
std::vector<std::function<void()>>& AnswerQueue() {
    static std::vector<std::function<void()>> q;
    return q;
}
}  // namespace

void ServiceAnswers::Queue(std::function<void()> answer) {
    AnswerQueue().push_back(std::move(answer));
}

void ServiceAnswers::Poll() {
    // Answers queued while these run wait for the next poll.
    auto due = std::move(AnswerQueue());
    AnswerQueue().clear();
    for (auto& f : due) f();
}

void ServiceAnswers::Clear() {
    AnswerQueue().clear();
}

}  // namespace platform
