/*
 * Defines the shared registry of central objects and the services a component inherits: delayed
 * callbacks, screen scale and keyboard input. Folders install fill functions during static
 * initialisation, and each component's Awake runs them, so the registry fills itself as components
 * are created.
 */
#include "core/vhbehaviour.h"

#include <vector>

#include "platform/core/engine.h"
#include "platform/services/keyboard.h"

namespace Varnholt {

using namespace platform;

Ref<AGame> VHBehaviour::GAME;
Ref<DataManager> VHBehaviour::DATAMANAGER;
Ref<ResourcesManager> VHBehaviour::RESOURCESMANAGER;
Ref<GameUtils::VHManager> VHBehaviour::VHMANAGER;
Ref<Player> VHBehaviour::PLAYER;
Ref<Cam> VHBehaviour::CAM;

VHBehaviour::~VHBehaviour() = default;

// VHMANAGER is not tested, so it can still be empty when this returns true.
bool VHBehaviour::IsInit() {
    return GAME && DATAMANAGER && RESOURCESMANAGER && PLAYER && CAM;
}

namespace {
std::vector<void (*)()>& Fills() {
    static std::vector<void (*)()> fills;  // built on first use: the installers run from static initialisers
    return fills;
}
}  // namespace

void VHBehaviour::AddRegistryFill(void (*fill)()) {
    Fills().push_back(fill);
}

// Runs on each component's Awake, so a fill should return early once its entries are set. Fills
// from different source files have no guaranteed order and must not rely on one another.
void VHBehaviour::FillRegistry() {
    for (auto* fill : Fills()) fill();
}

void VHBehaviour::Awake() {
    FillRegistry();
}

void VHBehaviour::OnApplicationQuit() {
    isQuitting = true;
}

void VHBehaviour::OnDestroy() {
    // The engine's own flag covers components whose objects were hidden when the quit arrived.
    if (!isQuitting && !Engine::current().isQuitting()) OnDestroyNotQuitting();
}

void VHBehaviour::InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme) {
    if (!lambda) return;
    CallLater(delay, std::move(lambda), unscaleTIme);
}

// The ratio to a width of 1248: a screen 624 wide gives 0.5.
float VHBehaviour::ScreenScaleW() {
    return float(Engine::current().screenWidth()) / 1248.f;
}
float VHBehaviour::ScreenScaleH() {
    return float(Engine::current().screenHeight()) / 2688.f;
}

void VHBehaviour::OpenKeyboard(std::function<void(const std::string&)> action, const std::string& text,
                               int keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
                               const std::string& textPlaceholder, int characterLimit) {
    _keyboardAction = std::move(action);
    KeyboardRequest req{text,   keyboardType, autocorrection,  multiline,
                        secure, alert,        textPlaceholder, characterLimit};
    _keyboard = TouchScreenKeyboard::Open(req);
    // With no keyboard opened, no routine starts and the action is not called.
    if (!_keyboard) return;
    auto kb = _keyboard;
    // Polls while the keyboard is visible. Only the Done status passes the text to the action; any
    // other status ends the routine without calling it.
    StartRoutine([this, kb] {  // WaitKeyboardDone
        if (kb->status() == KeyboardStatus::Visible) return RoutineStep::Continue;
        if (kb->status() == KeyboardStatus::Done && _keyboardAction) _keyboardAction(kb->text());
        return RoutineStep::Done;
    });
}

}  // namespace Varnholt

#include "platform/data/registry.h"
// A plain game component, handy as a holder in scenes.
PLATFORM_REGISTER_COMPONENT(Varnholt::VHBehaviour) {}
