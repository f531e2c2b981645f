/*
 * Two scene helpers that act from Awake: one forwards a button's click as a named message to a
 * target object, the other switches its object off unless the build is a development one.
 */
#include "menus/uibindings.h"

#include "framework/vhmanager.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"

namespace Varnholt {

using namespace platform;

void UI_ClickMessage::Awake() {
    VHBehaviour::Awake();
    Button* button = GetComponent<Button>();
    PLOG_FAIL_COND(!button, "ui", "UI_ClickMessage on " << gameObject()->name() << " has no button");
    Ref<UI_ClickMessage> self(this);
    button->onClick.AddListener([self] {
        if (!self) return;
        GameObject* to = self->target.get();
        // A false result from SendMessage, like an empty target, is reported with the object and
        // method names, so a mistyped method shows at the click.
        PLOG_FAIL_COND(!to || !to->SendMessage(self->method), "ui",
                       self->gameObject()->name() << ": nothing answers \"" << self->method << "\"");
    });
}

void UI_DevelopmentOnly::Awake() {
    VHBehaviour::Awake();
    if (!GameUtils::VHManager::developmentBuild) gameObject()->SetActive(false);
}

}  // namespace Varnholt

#include "platform/data/registry.h"
PLATFORM_REGISTER_COMPONENT(Varnholt::UI_ClickMessage) {
    using Varnholt::UI_ClickMessage;
    type.Field("target", &UI_ClickMessage::target).Field("method", &UI_ClickMessage::method);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::UI_DevelopmentOnly) {}
