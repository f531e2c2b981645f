#pragma once
// Object: the base of game objects and components, with a weak handle that outlives it.
#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace platform {

namespace detail {
struct Handle {
    bool alive = true;
};
}  // namespace detail

class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint64_t instanceId() const { return _id; }
    // True from the moment Destroy was called (it takes effect at the end of the frame).
    bool destroyPending() const { return _destroyPending; }
    const std::shared_ptr<detail::Handle>& handle() const { return _handle; }
    // Grows whenever any object is marked for destruction or dies: whoever saw an object alive and not on
    // its way out may take that as still true while this is unchanged (the tweens' per-frame check).
    static uint64_t endingsVersion() { return s_endings; }

  protected:
    friend class Scene;
    void MarkDead() {
        _handle->alive = false;
        ++s_endings;
    }
    void MarkDestroyPending() {
        _destroyPending = true;
        ++s_endings;
    }
    bool _destroyPending = false;
    inline static uint64_t s_endings = 1;

  private:
    std::shared_ptr<detail::Handle> _handle;
    uint64_t _id;
};

// A weak reference: reads as empty once its object is destroyed. Copy freely; never owns.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : _h(p ? p->handle() : nullptr), _p(p) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

    T* get() const { return (_h && _h->alive) ? _p : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const {
        T* p = get();
        assert(p && "dereferenced an empty Ref");
        return p;
    }
    T& operator*() const { return *operator->(); }
    void reset() {
        _h.reset();
        _p = nullptr;
    }
    // Identity of the referenced object, alive or not (a destroyed one compares equal to itself). It is
    // the object's handle, never its address: a new object built where a dead one lived is another one.
    bool operator==(const Ref& o) const { return _h == o._h; }
    bool operator==(const T* p) const { return get() == p; }
    // True when this refers to `o`, also while `o` is being destroyed.
    bool Refers(const Object* o) const { return o && _h && _h == o->handle(); }

  private:
    std::shared_ptr<detail::Handle> _h;
    T* _p = nullptr;
};

// True when the object exists and is not destroyed.
template <class T>
bool Alive(const Ref<T>& r) {
    return bool(r);
}

}  // namespace platform
