#pragma once
// BaseManager: the base of every framework manager: a static route back to the framework root and a
// destruction hook that tells app shutdown apart from destruction during play.
#include <string>
#include <typeinfo>

#include "platform/core/behaviour.h"
#include "platform/core/gameobject.h"
#include "platform/core/object.h"

namespace Varnholt::GameUtils {

class VHManager;
class Ads;

class BaseManager : public platform::Behaviour {
  public:
    // Filled by the lookup of the creation hook only; an entry whose object was destroyed reads as empty.
    static inline platform::Ref<VHManager> VHMANAGER;
    static inline platform::Ref<Ads> CROSSPROMO;

    VHManager* vhManager() const { return VHMANAGER.get(); }
    void SetVhManager(VHManager*) {}  // the lookup alone fills it
    Ads* crossPromo() const;
    void SetCrossPromo(Ads*) {}  // the lookup alone fills it

    bool isQuitting = false;

    // The lookup; overrides run it first.
    void Awake() override;
    void OnApplicationQuit() override;
    // Calls OnDestroyNotQuitting unless the app is quitting.
    void OnDestroy() override;
    virtual void OnDestroyNotQuitting() {}

    // Searches the active scene's roots, in scene order and hidden objects included, for the root and the
    // cross-promotion component, until both are known.
    static void Lookup();

  protected:
    // Creates a child object under this manager named `name` (the class name of T when empty) with a T on it.
    template <class T>
    T* CreateChildComponent(std::string name = "") {
        if (name.empty()) name = ShortTypeName(typeid(T).name());
        auto* go = platform::GameObject::Create(name, transform());
        return go->AddComponent<T>();
    }
    static std::string ShortTypeName(const char* mangled);
};

}  // namespace Varnholt::GameUtils
