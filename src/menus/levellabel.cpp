#include "menus/levellabel.h"

#include "core/datamanager.h"
#include "core/game.h"
#include "levels/map.h"
#include "platform/ui/text.h"

namespace Varnholt {

using namespace platform;

std::string LevelLabel::Label(int level, bool boss) {
    return boss ? std::string("BOSS LEVEL") : "LEVEL " + std::to_string(level);
}

void LevelLabel::OnEnable() {
    Refresh();
}

void LevelLabel::LateUpdate() {
    Map* map = GAME ? GAME->map() : nullptr;
    if (map != _map.get()) Refresh();
}

void LevelLabel::Refresh() {
    Map* map = GAME ? GAME->map() : nullptr;
    _map = map;
    Text* text = GetComponent<Text>();
    if (!text || !DATAMANAGER) return;
    text->SetText(Label(DATAMANAGER->GetLevel(), map && map->isBoss));
}

}  // namespace Varnholt

#include "platform/data/registry.h"
PLATFORM_REGISTER_COMPONENT(Varnholt::LevelLabel) {}
