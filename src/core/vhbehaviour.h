#pragma once
// VHBehaviour: the base of every game component: the registry of the six central objects, delayed
// callbacks, a destruction hook that knows about app shutdown, screen scale and the keyboard wrapper.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/object.h"

namespace platform {
class TouchScreenKeyboard;
}

namespace Varnholt {

class AGame;
class DataManager;
class ResourcesManager;
class Player;
class Cam;
namespace GameUtils {
class VHManager;
}

class VHBehaviour : public platform::Behaviour {
  public:
    // The registry: non-owning; an entry whose object was destroyed reads as empty. Defined in the .cpp, so
    // that a file including this header emits no set-up and tear-down of its own for them.
    static platform::Ref<AGame> GAME;
    static platform::Ref<DataManager> DATAMANAGER;
    static platform::Ref<ResourcesManager> RESOURCESMANAGER;
    static platform::Ref<GameUtils::VHManager> VHMANAGER;
    static platform::Ref<Player> PLAYER;
    static platform::Ref<Cam> CAM;

    AGame* game() const { return GAME.get(); }
    DataManager* dataManager() const { return DATAMANAGER.get(); }
    ResourcesManager* resourcesManager() const { return RESOURCESMANAGER.get(); }
    GameUtils::VHManager* vhManager() const { return VHMANAGER.get(); }
    Player* player() const { return PLAYER.get(); }
    Cam* cam() const { return CAM.get(); }

    bool isQuitting = false;

    ~VHBehaviour() override;  // out of line, as the base's

    // The creation hook fills the registry; overrides call it first.
    void Awake() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;
    virtual void OnDestroyNotQuitting() {}

    // True when GAME, DATAMANAGER, RESOURCESMANAGER, PLAYER and CAM all refer to live objects.
    static bool IsInit();
    // Runs lambda once after delay seconds of game time (or real time); never inside this call; dies with
    // this component or when its object is hidden.
    void InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme = false);

    static float ScreenScaleW();
    static float ScreenScaleH();

    void OpenKeyboard(std::function<void(const std::string&)> action, const std::string& text,
                      int keyboardType = 0, bool autocorrection = true, bool multiline = false,
                      bool secure = false, bool alert = false, const std::string& textPlaceholder = "",
                      int characterLimit = 0);

    // Fills the empty entries from the active scene (hidden objects included) through the fills the
    // folders that know the entries' types installed: the framework its root, the game flow the rest.
    static void FillRegistry();
    // Installs a fill; called from static initialisers, so a program linked with a folder gets its fill.
    static void AddRegistryFill(void (*fill)());

  protected:
    std::shared_ptr<platform::TouchScreenKeyboard> _keyboard;
    std::function<void(const std::string&)> _keyboardAction;
};

}  // namespace Varnholt
