#pragma once
// VHSingleton: single-instance base that removes a duplicate's whole object (ISingleton, which removes only
// the component, is the modules' base: modules/module.h).
#include "core/vhbehaviour.h"
#include "platform/core/scene.h"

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

}  // namespace Varnholt
