#pragma once
// Module: base of the single-instance game modules; persists raw keys straight in the preferences store.
#include <string>

#include "core/vhbehaviour.h"
#include "platform/core/scene.h"

namespace Varnholt {

class Module : public VHBehaviour {
  public:
    static void SetInt(const std::string& name, int value);
    static int GetInt(const std::string& name, int def);
    static void SetString(const std::string& name, const std::string& value);
    static std::string GetString(const std::string& name, const std::string& def);
    static void SetFloat(const std::string& name, float value);
    static float GetFloat(const std::string& name, float def);
};

// ISingleton: single-instance module base that removes only a duplicate component and unregisters on
// destruction.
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
