#pragma once
// Single-instance bases: VHSingleton removes a duplicate's whole object, ISingleton only the component.
#include "core/vhbehaviour.h"
#include "modules/module.h"

namespace Varnholt {

template <class T>
class VHSingleton : public VHBehaviour {
  public:
    static T* Instance() { return _instance.get(); }
    static void ResetInstance() { _instance.reset(); }

    void Awake() override {
        VHBehaviour::Awake();
        if (_instance) {
            platform::Destroy(gameObject());
            return;
        }
        _instance = static_cast<T*>(this);
    }

  private:
    static inline platform::Ref<T> _instance;
};

template <class T>
class ISingleton : public Module {
  public:
    static T* Instance() { return _instance.get(); }
    static void ResetInstance() { _instance.reset(); }

    void Awake() override {
        VHBehaviour::Awake();
        if (_instance) {
            _duplicate = true;
            platform::Destroy(this);
            return;
        }
        _instance = static_cast<T*>(this);
    }
    void OnDestroy() override {
        VHBehaviour::OnDestroy();
        if (_instance.get() == static_cast<T*>(this)) ResetInstance();
    }

  protected:
    // Subclasses skip their own set-up when they are the duplicate being removed.
    bool isDuplicate() const { return _duplicate; }

  private:
    static inline platform::Ref<T> _instance;
    bool _duplicate = false;
};

}  // namespace Varnholt
