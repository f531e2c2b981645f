#pragma once
// A multicast event: listeners run in the order they were added; adding or removing during a raise is safe.
#include <functional>
#include <memory>
#include <vector>

namespace platform {

template <class... Args>
class Event {
  public:
    using Listener = std::function<void(Args...)>;

    int AddListener(Listener fn) {
        int id = _nextId++;
        _listeners->push_back({id, std::move(fn)});
        return id;
    }
    void RemoveListener(int id) {
        auto copy = std::make_shared<std::vector<Entry>>(*_listeners);
        std::erase_if(*copy, [id](const Entry& e) { return e.id == id; });
        _listeners = copy;
    }
    void RemoveAllListeners() { _listeners = std::make_shared<std::vector<Entry>>(); }
    size_t listenerCount() const { return _listeners->size(); }

    void Invoke(Args... args) const {
        // A snapshot: listeners added during the raise wait for the next one.
        auto snapshot = _listeners;
        size_t n = snapshot->size();
        for (size_t i = 0; i < n; ++i) (*snapshot)[i].fn(args...);
    }
    void operator()(Args... args) const { Invoke(args...); }

  private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::shared_ptr<std::vector<Entry>> _listeners = std::make_shared<std::vector<Entry>>();
    int _nextId = 1;
};

}  // namespace platform
