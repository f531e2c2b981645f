/*
 * Shows the player's place in a repeating cycle of _levelCount levels as instantiated points and
 * sliders. Init builds both lists, draws the current level and subscribes to the game's state
 * changes: a win runs ShowWinLevel, another state clears the strip and redraws it from the data
 * manager's level. The two lists share one index, the level's place in the cycle from GetLevel. A
 * second listener, on Map::onStarted, shows or hides just the container, which leaves the
 * component's own object active.
 */
#include "menus/uibossprogress.h"

#include "core/datamanager.h"
#include "levels/map.h"
#include "levels/resourcesmanager.h"
#include "platform/data/json.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"
#include "platform/ui/slider.h"

namespace Varnholt {

using namespace platform;

namespace {

Slider* SliderOf(GameObject* go) {
    return go ? go->GetComponentInChildren<Slider>(true) : nullptr;
}
Image* ImageOf(GameObject* go) {
    return go ? go->GetComponentInChildren<Image>(true) : nullptr;
}

}  // namespace

GameObject* UI_BossProgress::Container() {
    // The map may ask before the strip's first frame.
    if (!_container && transform()->childCount() > 0) _container = transform()->GetChild(0)->gameObject();
    return _container.get();
}

void UI_BossProgress::Awake() {
    VHSingleton<UI_BossProgress>::Awake();
    // A map copy shows the strip as it starts, a boss map hides it.
    _mapListener = Map::onStarted.AddListener([ref = Ref<UI_BossProgress>(this)](Map* map) {
        // Only the current singleton instance reacts, so a second copy of the strip leaves its
        // container as it is.
        if (ref && Instance() == ref.get()) ref->ShowProgress(!map->isBoss);
    });
}

void UI_BossProgress::Start() {
    _container = transform()->childCount() > 0 ? transform()->GetChild(0)->gameObject() : nullptr;
    Init();
}

void UI_BossProgress::OnDestroy() {
    // The listener is taken off the game it was added to, kept in _subscribed, whatever GAME
    // refers to by now.
    if (_subscribed) _subscribed->onStateChange.RemoveListener(_listener);
    Map::onStarted.RemoveListener(_mapListener);
    VHSingleton<UI_BossProgress>::OnDestroy();
}

void UI_BossProgress::ShowProgress(bool show) {
    if (GameObject* c = Container()) c->SetActive(show);
}

void UI_BossProgress::ShowProgress(AGame::States state) {
    if (state == AGame::States::Win) {
        ShowWinLevel();
        return;
    }
    ClearProgress();
    ShowLevel();
}

void UI_BossProgress::Init() {
    for (int i = 0; i < _levelCount; ++i) {
        // A missing template or container still adds an empty entry, so index i means the same
        // level in both lists.
        _points.push_back(_pointTemplate && _pointsContainer
                              ? Instantiate(_pointTemplate, _pointsContainer.get())
                              : nullptr);
        _sliders.push_back(_sliderTemplate && _slidersContainer
                               ? Instantiate(_sliderTemplate, _slidersContainer.get())
                               : nullptr);
    }
    if (!_points.empty() && _points.back()) {
        GameObject* boss = _points.back().get();
        SetPointIcon(boss, _iconBoss);
        if (boss->transform()->childCount() > 0) {
            // Only the point's first child is doubled in size and moved 50 units along x; the
            // point itself keeps its transform.
            Transform* marker = boss->transform()->GetChild(0);
            marker->SetLocalScale(marker->localScale() * 2.f);
            marker->SetLocalPosition(marker->localPosition() + glm::vec3(50, 0, 0));
        }
    }
    ShowLevel();
    if (GAME) {
        _subscribed = GAME;
        _listener = GAME->onStateChange.AddListener([ref = Ref<UI_BossProgress>(this)](AGame::States s) {
            if (ref) ref->ShowProgress(s);
        });
    }
}

void UI_BossProgress::SetPointIcon(GameObject* point, const std::string& icon) {
    if (Image* im = ImageOf(point)) im->sprite = icon;
}

int UI_BossProgress::GetLevel() const {
    if (!DATAMANAGER || _levelCount <= 0) return 0;
    // Levels count from 1: with _levelCount 5, level 1 gives 0, level 5 gives 4 (the boss) and
    // level 6 starts again at 0.
    return (DATAMANAGER->GetLevel() - 1) % _levelCount;
}

void UI_BossProgress::ShowLevel() {
    int k = GetLevel();
    // At level 8 of a five-level cycle k is 2, so sliders and points 0 and 1 are filled. The last
    // point is left out to keep its boss icon.
    for (int i = 0; i < k && i < _levelCount - 1; ++i) {
        if (i < int(_sliders.size()))
            if (Slider* s = SliderOf(_sliders[size_t(i)].get())) s->SetValue(1);
        if (i < int(_points.size())) SetPointIcon(_points[size_t(i)].get(), _iconPointFill);
    }
    // Once ReachMapCount holds, the whole object goes off, which ShowProgress(bool) does not undo,
    // as it touches only the container.
    if (RESOURCESMANAGER && RESOURCESMANAGER->ReachMapCount()) gameObject()->SetActive(false);
}

void UI_BossProgress::ClearProgress() {
    for (int i = 0; i < _levelCount; ++i) {
        if (i < int(_sliders.size()))
            if (Slider* s = SliderOf(_sliders[size_t(i)].get())) s->SetValue(0);
        // The sliders all go back to 0, but the last point keeps its boss icon.
        if (i < _levelCount - 1 && i < int(_points.size()))
            SetPointIcon(_points[size_t(i)].get(), _iconPointDefault);
    }
}

void UI_BossProgress::ShowWinLevel() {
    // The game announces the win before it advances the level: k is the level just won.
    int k = GetLevel();
    if (k < 0 || k >= int(_sliders.size())) return;
    Slider* s = SliderOf(_sliders[size_t(k)].get());
    if (!s) return;
    // k is captured because the level may have advanced by the time the tween ends; the point is
    // filled only then, and a boss point keeps its icon.
    Tween::Value(s, 1.f, WIN_FILL_TIME, false).OnComplete([ref = Ref<UI_BossProgress>(this), k] {
        if (!ref || k >= int(ref->_points.size())) return;
        GameObject* point = ref->_points[size_t(k)].get();
        Image* im = ImageOf(point);
        if (im && im->sprite != ref->_iconBoss) ref->SetPointIcon(point, ref->_iconPointFill);
    });
}

void UI_BossProgress::DumpState(Json& dump) const {
    // One character a point: 1 won, 0 not yet, B the boss.
    std::string points;
    for (auto& p : _points) {
        Image* im = p ? p->GetComponentInChildren<Image>(true) : nullptr;
        // A point without an image prints as a question mark.
        points += !im ? '?' : im->sprite == _iconBoss ? 'B' : im->sprite == _iconPointFill ? '1' : '0';
    }
    dump["strip"] = {{"shown", gameObject()->activeInHierarchy() && _container && _container->activeSelf()},
                     {"points", points}};
}

}  // namespace Varnholt

#include "platform/data/registry.h"
PLATFORM_REGISTER_COMPONENT(Varnholt::UI_BossProgress) {
    using Varnholt::UI_BossProgress;
    type.Field("_levelCount", &UI_BossProgress::_levelCount)
        .Field("_slidersContainer", &UI_BossProgress::_slidersContainer)
        .Field("_pointsContainer", &UI_BossProgress::_pointsContainer)
        .Field("_sliderTemplate", &UI_BossProgress::_sliderTemplate)
        .Field("_pointTemplate", &UI_BossProgress::_pointTemplate)
        .Field("_iconPointFill", &UI_BossProgress::_iconPointFill)
        .Field("_iconPointDefault", &UI_BossProgress::_iconPointDefault)
        .Field("_iconBoss", &UI_BossProgress::_iconBoss);
}
