/*
 * Numbers objects from 1 upward and, on destruction, flags the shared handle dead so weak
 * references read empty.
 */
#include "platform/core/object.h"

namespace platform {
namespace {
uint64_t g_nextId = 1;
}
Object::Object() : _handle(std::make_shared<detail::Handle>()), _id(g_nextId++) {}
Object::~Object() {
    _handle->alive = false;
    ++s_endings;
}
}  // namespace platform
