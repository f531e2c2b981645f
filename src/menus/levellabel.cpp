#include "menus/levellabel.h"

#include <algorithm>
#include <cmath>

#include "core/agame.h"
#include "core/datamanager.h"
#include "framework/i18nmanager.h"
#include "levels/map.h"
#include "platform/render/font.h"
#include "platform/ui/recttransform.h"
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
    FitOneLine(*text);
}

// Some languages' "BOSS LEVEL" is wider than the box at the prefab's size and would wrap out of it: the
// size comes down just enough to keep the words on one line (never below half).
void LevelLabel::FitOneLine(Text& text) {
    if (_fontSize == 0) _fontSize = text.fontSize;
    text.fontSize = _fontSize;
    auto regular = Font::Default();
    auto bold = Font::DefaultBold();
    auto* rect = GetComponent<RectTransform>();
    if (!regular || !rect) return;
    TextLayoutSettings s;
    s.size = float(_fontSize);
    s.wrap = false;
    float width = LayoutText({{text.text(), text.bold}}, *regular, bold.get(), s).size.x;
    float room = rect->rect().width() - 2 * kSideMargin;
    if (width > room && room > 0)
        text.fontSize = std::max(_fontSize / 2, int(std::floor(float(_fontSize) * room / width)));
}

}  // namespace Varnholt

#include "platform/data/registry.h"
PLATFORM_REGISTER_COMPONENT(Varnholt::LevelLabel) {}
