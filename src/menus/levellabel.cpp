#include "menus/levellabel.h"

#include "core/datamanager.h"
#include "core/game.h"
#include "framework/i18nmanager.h"
#include "levels/map.h"
#include "platform/ui/text.h"

namespace Varnholt {

using namespace platform;

std::string LevelLabel::Label(int level, bool boss) {
    using GameUtils::I18nManager;
    return boss ? I18nManager::Tr("BOSS LEVEL") : I18nManager::Tr("LEVEL") + " " + std::to_string(level);
}

void LevelLabel::OnEnable() {
    Refresh();
}

void LevelLabel::LateUpdate() {
    Map* map = GAME ? GAME->map() : nullptr;
    // A new map, or a language switched in the settings.
    if (map != _map.get() || Label(1, false) != _language) Refresh();
}

void LevelLabel::Refresh() {
    Map* map = GAME ? GAME->map() : nullptr;
    _map = map;
    _language = Label(1, false);
    Text* text = GetComponent<Text>();
    if (!text || !DATAMANAGER) return;
    text->SetText(Label(DATAMANAGER->GetLevel(), map && map->isBoss));
}

}  // namespace Varnholt

#include "platform/data/registry.h"
PLATFORM_REGISTER_COMPONENT(Varnholt::LevelLabel) {}
