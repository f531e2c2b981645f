#include "bot/autopilot.h"
#include "core/gamelayers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "flow/game.h"
#include "hazards/boss.h"
#include "levels/cam.h"
#include "levels/map.h"
#include "menus/menugame.h"
#include "pilot/activator.h"
#include "pilot/mecha.h"
#include "pilot/player.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/ui/uisystem.h"

namespace Varnholt {

using namespace platform;

namespace {

// The mecha's profile (hitbox, cockpit, pilot) with a margin, in world units around the origin.
constexpr float kHalfX = 3.7f;
constexpr float kHalfZ = 4.4f;
constexpr float kTop = 9.5f;
constexpr float kFlyDrop = 7;            // the map sinks this much while the mecha flies
constexpr float kSideSpeed = 4;          // what a lever gives
constexpr float kReaction = 0.1f;        // seconds before a panel lever moves anything
constexpr float kWalkReaction = 0.8f;    // the walking pilot's longest run from one station to another
constexpr float kWalkChargeLead = 1.5f;  // a walk onto the charge pad starts this long before the row
constexpr float kSideLimit = Activator::kMapSideLimit;
constexpr float kHorizonSeconds = 5;
// The boss's blows, timed from its attack's trigger (the clips written by tools/levels/boss.py): the swipe's
// wave is out from 0.75 s to 1.2 s; the slam's earthquake hits a mecha on the ground 2.5 s in.
constexpr float kSwipeFrom = 0.75f, kSwipeTo = 1.2f, kQuakeAt = 2.5f;
// Over the wave once the map has sunk for this long.
constexpr float kSinkTime = 0.7f;
// The swipe's wave reaches a mecha at the origin from a boss nearer than this (its reach ahead of the boss,
// the mecha's half depth and a margin).
constexpr float kSwipeReach = 30;
// A run to the gun is worth it for at least this much firing.
constexpr float kMinShoot = 0.3f;

// What a person adds to a walking bot's reaction before a run starts: the slowest decision and a thumb that
// takes the knob to the rim.
float HumanLag(const AutoPilot::HumanModel& m) {
    return m.reactMax + 1 / m.knobSpeed;
}

Game* TheGame() {
    return Game::Current();
}
Player* ThePlayer() {
    return VHBehaviour::PLAYER.get();
}

}  // namespace

Input& AutoPilot::input() {
    return _engine.System<Input>();
}

void AutoPilot::ReadScene() {
    _threats.clear();
    _pickups.clear();
    Game* game = TheGame();
    Map* map = game ? game->map() : nullptr;
    Player* player = ThePlayer();
    if (!map || !player) return;
    glm::vec3 m = map->transform()->position();
    _p = -m.x;
    _mapY = m.y;
    // A person charging judges the rows after the cluster at the map's own speed and lets go once they can be
    // passed round: at the charge's speed every row looks out of reach, and it would be held to the end.
    _speed = std::max(1.f, _human && _charging ? player->speedMap : player->speedMecha);
    float horizon = _speed * kHorizonSeconds + 20;
    map->BuildAhead(horizon);  // what waits to be built that far ahead is seen as if it were
    _sense.Read(map, m.x, player->mecha() ? player->mecha()->gameObject() : nullptr);
    for (Collider* c : map->GetComponentsInChildren<Collider>()) {
        if (!c->enabled()) continue;
        GameObject* go = c->gameObject();
        bool hurts = go->CompareTag(GameTags::kObstacles) || go->CompareTag(GameTags::kAttack);
        bool item = go->CompareTag(GameTags::kItem);
        if (!hurts && !item) continue;
        Bounds b = c->bounds();
        if (b.max().z < -kHalfZ || b.min().z > horizon) continue;
        if (_human && !OnScreen(c)) continue;  // a person knows only what the screen shows
        Threat t{b.min().x - m.x, b.max().x - m.x, b.min().y - m.y, b.max().y - m.y, b.min().z, b.max().z};
        if (!item) {
            t.wall = _sense.WallOf(c);
            t.vz = HazardSense::OwnSpeedZ(c);
        }
        (item ? _pickups : _threats).push_back(t);
    }
}

bool AutoPilot::Hits(const Threat& t, bool fly) const {
    float drop = fly ? -kFlyDrop : 0;
    return t.y1 + drop > 0.05f && t.y0 + drop < kTop;
}

bool AutoPilot::Blocks(const Row& r, float x, bool fly, bool tools) const {
    for (const Threat* t : r.members) {
        if (tools && t->wall >= 0 && _sense.Clears(t->wall, x)) continue;
        if (Hits(*t, fly) && t->x1 > x - kHalfX && t->x0 < x + kHalfX) return true;
    }
    return false;
}

std::vector<AutoPilot::Row> AutoPilot::Rows() const {
    auto timesOf = [&](const Threat& t) {
        // A rock rolling at the mecha comes at the map's speed and its own.
        float closing = std::max(0.5f, _speed - t.vz);
        return std::pair<float, float>{(t.zIn - kHalfZ) / closing, (t.zOut + kHalfZ) / closing};
    };
    std::vector<const Threat*> order;
    for (const Threat& t : _threats) order.push_back(&t);
    std::sort(order.begin(), order.end(), [](const Threat* a, const Threat* b) { return a->zIn < b->zIn; });
    std::vector<Row> rows;
    for (const Threat* t : order) {
        auto [tIn, tOut] = timesOf(*t);
        if (tOut < 0) continue;
        if (!rows.empty() && tIn <= rows.back().tOut) {
            rows.back().tOut = std::max(rows.back().tOut, tOut);
            rows.back().members.push_back(t);
        } else {
            rows.push_back(Row{tIn, tOut, {t}, false});
        }
    }
    // Pickups are worth a detour but never a hit: each is a row of its own, slotted in by time.
    for (const Threat& t : _pickups) {
        auto [tIn, tOut] = timesOf(t);
        if (tOut < 0) continue;
        Row r{tIn, tOut, {&t}, true};
        rows.insert(std::upper_bound(rows.begin(), rows.end(), r,
                                     [](const Row& a, const Row& b) { return a.tIn < b.tIn; }),
                    r);
    }
    if (rows.size() > 8) rows.resize(8);
    return rows;
}

// The cheapest way through the rows ahead: a place (and flying or not) for each row, reachable from the
// last at the lever's speed, that the row's obstacles leave free. A row that leaves no place free is
// charged through.
AutoPilot::Plan AutoPilot::Best() const {
    const std::vector<Row> rows = Rows();
    const bool flying = ThePlayer()->isFlyActivated();
    Plan plan{_p, flying, false, 0};
    if (rows.empty()) {
        plan.fly = false;
        return plan;
    }
    constexpr int kCells = int(2 * kSideLimit / 0.5f) + 1;
    constexpr float kInf = std::numeric_limits<float>::max() / 4;
    auto xOf = [](int i) { return -kSideLimit + 0.5f * float(i); };
    const int n = kCells * 2;  // (cell, fly)
    std::vector<std::vector<float>> cost(rows.size(), std::vector<float>(size_t(n), kInf));
    std::vector<std::vector<int>> from(rows.size(), std::vector<int>(size_t(n), -1));
    std::vector<bool> charged(rows.size(), false);
    auto allowed = [&](size_t r, int i, bool fly) {
        const Row& row = rows[r];
        if (row.pickup) return true;
        return charged[r] || !Blocks(row, xOf(i), fly);
    };
    auto reward = [&](size_t r, int i, bool fly) {
        const Row& row = rows[r];
        if (!row.pickup || fly) return 0.f;
        const Threat* t = row.members.front();
        return (t->x1 > xOf(i) - 1.5f && t->x0 < xOf(i) + 1.5f) ? -30.f : 0.f;
    };
    for (size_t r = 0; r < rows.size(); ++r) {
        bool any = false;
        for (int i = 0; i < kCells && !any; ++i) any = allowed(r, i, false) || allowed(r, i, true);
        if (!any) charged[r] = true;
        float prevOut = r == 0 ? 0 : rows[r - 1].tOut;
        float reaction = !_walkOnly ? kReaction : _human ? kWalkReaction + HumanLag(_model) : kWalkReaction;
        float reach = kSideSpeed * std::max(0.f, rows[r].tIn - (r == 0 ? 0 : prevOut) - reaction);
        for (int j = 0; j < n; ++j) {
            int cj = j % kCells;
            bool fj = j >= kCells;
            if (!allowed(r, cj, fj)) continue;
            float here = reward(r, cj, fj) + (charged[r] ? 200.f : 0.f) + 0.02f * std::abs(xOf(cj));
            if (r == 0) {
                float move = std::abs(xOf(cj) - _p);
                if (move > reach + 0.25f) continue;
                cost[0][size_t(j)] = move + (fj != flying ? 2.f : 0.f) + here;
                continue;
            }
            for (int i = 0; i < n; ++i) {
                float c = cost[r - 1][size_t(i)];
                if (c >= kInf) continue;
                float move = std::abs(xOf(cj) - xOf(i % kCells));
                if (move > reach + 0.25f) continue;
                float total = c + move + ((i >= kCells) != fj ? 2.f : 0.f) + here;
                if (total < cost[r][size_t(j)]) {
                    cost[r][size_t(j)] = total;
                    from[r][size_t(j)] = i;
                }
            }
        }
        bool reachable = false;
        for (int j = 0; j < n && !reachable; ++j) reachable = cost[r][size_t(j)] < kInf;
        if (!reachable) {
            // Nothing gets through this row in time: plan up to the row before it, then charge.
            if (r == 0) {
                plan.charge = true;
                plan.chargeIn = rows[0].tIn;
                return plan;
            }
            cost.resize(r);
            break;
        }
    }
    size_t last = cost.size() - 1;
    int best = -1;
    for (int j = 0; j < n; ++j)
        if (best < 0 || cost[last][size_t(j)] < cost[last][size_t(best)]) best = j;
    for (size_t r = last; r > 0; --r) best = from[r][size_t(best)];
    plan.target = xOf(best % kCells);
    plan.fly = best >= kCells;
    // A pickup comes first: stay on the ground for it unless already flying.
    if (rows[0].pickup && !flying) plan.fly = false;
    plan.charge = charged[0];
    plan.chargeIn = rows[0].tIn;
    return plan;
}

void AutoPilot::Begin() {
    End();
    _wanted.clear();
    _committed.clear();
    _hasCommitted = false;
    _decideAt = -1;
    _knob = {0, 0};
    _liftAt = _regrabAt = -1;
    _lifted = false;
    _headedThere = false;
    _charging = false;
    _panelShown = false;
    _toggleCooldown = 0;
    _blow = Blow::None;
    _blowStart = -1;
    _flySince = -1;
    _rhythmFrom = -1;
    // A course with nothing in the mecha's way anywhere: walk onto the boost pad and stay there.
    ReadScene();
    int collisions = 0;
    Game* game = TheGame();
    if (game && game->map()) {
        glm::vec3 m = game->map()->transform()->position();
        auto inLane = [&](const Bounds& b) {
            Threat t{b.min().x - m.x, b.max().x - m.x, b.min().y - m.y,
                     b.max().y - m.y, b.min().z,       b.max().z};
            return Hits(t, false) && t.x1 > _p - kHalfX && t.x0 < _p + kHalfX;
        };
        // The whole course is judged: what waits to be built and may be in the way is built first.
        game->map()->BuildWhere(inLane);
        for (Collider* c : game->map()->GetComponentsInChildren<Collider>()) {
            if (!c->enabled() || !c->gameObject()->CompareTag(GameTags::kObstacles)) continue;
            if (inLane(c->bounds())) ++collisions;
        }
    }
    _walking = collisions == 0;
}

void AutoPilot::End() {
    for (auto& [control, id] : _held) input().PointerUp(id, _heldAt[control]);
    _held.clear();
    _heldAt.clear();
    Joystick({0, 0});
}

void AutoPilot::Hold(const std::string& control, bool down) {
    auto it = _held.find(control);
    if (down == (it != _held.end())) return;
    if (!down) {
        input().PointerUp(it->second, _heldAt[control]);
        _heldAt.erase(control);
        _held.erase(it);
        return;
    }
    auto pos = _engine.System<UISystem>().FindControl(control);
    if (!pos) return;
    int id = _nextPointer++;
    input().PointerDown(id, *pos);
    _held[control] = id;
    _heldAt[control] = *pos;
}

void AutoPilot::Joystick(glm::vec2 offset) {
    constexpr int kFinger = 1;
    bool lift = offset.x == 0 && offset.y == 0;
    if (lift) {
        if (_fingerDown) input().PointerUp(kFinger, _fingerAt);
        _fingerDown = false;
        return;
    }
    // A free spot of the screen, away from the cockpit's buttons.
    glm::vec2 base{_engine.screenWidth() * 0.5f, _engine.screenHeight() * 0.45f};
    if (!_fingerDown) {
        input().PointerDown(kFinger, base);
        _fingerDown = true;
    }
    float r = 200.f * float(_engine.screenHeight()) / 2688.f;
    _fingerAt = base + offset * r * 0.95f;
    input().PointerMove(kFinger, _fingerAt);
}

void AutoPilot::Walk() {
    Player* player = ThePlayer();
    Mecha* mecha = player ? player->mecha() : nullptr;
    if (!mecha || !mecha->Activator || !player->character) return;
    Transform* pad = mecha->Activator->transform()->Find("Boost");
    if (!pad) return;
    glm::vec3 d = pad->position() - player->character->transform()->position();
    glm::vec2 flat{d.x, d.z};
    if (glm::length(flat) < 0.15f)
        Joystick({0, 0});
    else
        Joystick(glm::normalize(flat));
}

void AutoPilot::Steer() {
    Plan plan = Best();
    // No way round or over what is right ahead: charge through it, until it has passed.
    if (plan.charge && plan.chargeIn < 0.6f) {
        if (!_charging) PLOG_DEBUG("bot", "charge");
        _charging = true;
    } else if (!plan.charge)
        _charging = false;
    Hold("bChargeStation", _charging);
    // The diver flies unless its dive button (press to toggle) holds it down.
    Player* player = ThePlayer();
    Transform* dive = player->mecha() && player->mecha()->Activator
                          ? player->mecha()->Activator->transform()->Find("Dive")
                          : nullptr;
    auto* diveStation = dive && dive->gameObject()->activeInHierarchy()
                            ? dive->gameObject()->GetComponent<Activator>()
                            : nullptr;
    if (diveStation) {
        if (_diveCooldown > 0) --_diveCooldown;
        if (diveStation->activate() == plan.fly && _diveCooldown <= 0 &&
            _engine.System<UISystem>().ClickByName("bDive"))
            _diveCooldown = 10;
    } else {
        Hold("bFly", plan.fly);
    }
    float dx = plan.target - _p;
    Hold("bLeverR", dx > 0.25f);
    Hold("bLeverL", dx < -0.25f);
    UseTools();
}

void AutoPilot::UseTools() {
    UISystem& ui = _engine.System<UISystem>();
    GameObject* bomb = ui.FindControlObject("bBomb");
    bool atHand = bomb && UISystem::IsInteractableControl(bomb);
    HazardSense::Tools tools = _sense.Choose(_p, atHand && _bombCooldown <= 0);
    if (tools.gun != bool(_held.count("bGun")) || tools.drill != bool(_held.count("bDrill")))
        PLOG_DEBUG("bot", "tools gun " << tools.gun << " drill " << tools.drill << " at z "
                                       << -TheGame()->map()->transform()->position().z);
    Hold("bGun", tools.gun);
    Hold("bDrill", tools.drill);
    if (_bombCooldown > 0) --_bombCooldown;
    // A throw takes a moment to leave the hand: one at a time.
    if (tools.bomb && ui.ClickByName("bBomb")) {
        _bombCooldown = 60;
        PLOG_DEBUG("bot", "bomb thrown");
    }
}

void AutoPilot::WalkTo(const std::string& station) {
    if (_human) {
        HumanWalkTo(station);
        return;
    }
    Player* player = ThePlayer();
    Mecha* mecha = player ? player->mecha() : nullptr;
    if (!mecha || !mecha->Activator || !player->character) return;
    Transform* spot = mecha->Activator->transform();
    if (!station.empty()) {
        Transform* pad = spot->Find(station);
        if (pad && pad->gameObject()->activeInHierarchy()) spot = pad;
    }
    glm::vec3 d = spot->position() - player->character->transform()->position();
    glm::vec2 flat{d.x, d.z};
    float len = glm::length(flat);
    // The joystick's y is the screen's up, which is the cockpit's forward (+z).
    if (len < 0.12f)
        Joystick({0, 0});
    else
        Joystick(flat / len * std::clamp(len / 0.4f, 0.35f, 1.f));  // slower on the last steps
}

float AutoPilot::Draw(float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(_random);
}

bool AutoPilot::OnScreen(const Collider* c) const {
    Camera* cam = VHBehaviour::CAM ? VHBehaviour::CAM->vhCamera.get() : nullptr;
    if (!cam) return true;
    Bounds b = c->bounds();
    const float w = float(_engine.screenWidth()), h = float(_engine.screenHeight());
    // The box round its corners in front of the camera meets the screen (a row wider than the road has
    // every corner off to the sides and its middle in view).
    glm::vec2 lo{1e9f}, hi{-1e9f};
    bool any = false;
    for (int i = 0; i < 8; ++i) {
        glm::vec3 p{i & 1 ? b.max().x : b.min().x, i & 2 ? b.max().y : b.min().y,
                    i & 4 ? b.max().z : b.min().z};
        glm::vec3 s = cam->WorldToScreenPoint(p);
        if (s.z <= 0) continue;
        any = true;
        lo = glm::min(lo, glm::vec2(s));
        hi = glm::max(hi, glm::vec2(s));
    }
    return any && hi.x >= 0 && lo.x <= w && hi.y >= 0 && lo.y <= h;
}

// A person at the joystick: a decision (which pad) lands a reaction time after what calls for it shows, and
// a few of them go to a wrong pad, seen and put right a reaction time later. The thumb drags the knob at a
// finite speed towards where the chosen spot (a random point of the pad's top) shows on the screen, eases
// off on the last steps and lifts a little late; a pilot that ran off its pad is dragged back after another
// reaction time.
void AutoPilot::HumanWalkTo(const std::string& want) {
    Player* player = ThePlayer();
    Mecha* mecha = player ? player->mecha() : nullptr;
    Camera* cam = VHBehaviour::CAM ? VHBehaviour::CAM->vhCamera.get() : nullptr;
    if (!mecha || !mecha->Activator || !player->character || !cam) return;
    Transform* root = mecha->Activator->transform();
    const float now = Time::time();
    auto stationOf = [&](const std::string& name) -> Activator* {
        Transform* t = name.empty() ? nullptr : root->Find(name);
        return t && t->gameObject()->activeInHierarchy() ? t->gameObject()->GetComponent<Activator>()
                                                         : nullptr;
    };
    if (want != _wanted || _decideAt < 0) {
        _wanted = want;
        _decideAt = now + Draw(_model.reactMin, _model.reactMax);
    }
    if ((!_hasCommitted || _committed != _wanted) && now >= _decideAt) {
        std::string pick = _wanted;
        if (!pick.empty() && Draw(0, 1) < _model.mistake) {
            std::vector<std::string> others;
            for (Transform* t : root->children())
                if (t->gameObject()->activeInHierarchy() && t->gameObject()->GetComponent<Activator>() &&
                    t->gameObject()->name() != pick)
                    others.push_back(t->gameObject()->name());
            if (!others.empty()) pick = others[_random() % others.size()];
        }
        PLOG_DEBUG("bot",
                   "human: " << (pick.empty() ? "centre" : pick)
                             << (pick != _wanted ? " (a slip: wanted " + _wanted + ")" : std::string()));
        _committed = pick;
        _hasCommitted = true;
        if (Activator* a = stationOf(pick)) {
            float r = a->PadRadius() * _model.aimSpread * std::sqrt(Draw(0, 1));
            float angle = Draw(0, 6.2831853f);
            _aim = a->PadCenter() + glm::vec3(std::cos(angle) * r, 0, std::sin(angle) * r);
        } else {
            _aim = root->position() + glm::vec3(Draw(-0.3f, 0.3f), 0, Draw(-0.3f, 0.3f));
        }
        _liftAt = _regrabAt = -1;
        _lifted = false;
        _headedThere = false;
        if (pick != _wanted)
            _decideAt = now + Draw(_model.reactMin, _model.reactMax);  // the slip shows later
    }
    if (!_hasCommitted) return;
    Activator* target = stationOf(_committed);
    glm::vec3 feet = player->character->transform()->position();
    bool there =
        target ? target->activate() : glm::length(glm::vec2(feet.x - _aim.x, feet.z - _aim.z)) < 0.6f;
    glm::vec3 fs = cam->WorldToScreenPoint(feet), as = cam->WorldToScreenPoint(_aim);
    glm::vec2 d = glm::vec2(as) - glm::vec2(fs);
    float px = glm::length(d);
    // The screen's scale where the spot is, to judge the distance left as a person would.
    float unit = glm::length(glm::vec2(cam->WorldToScreenPoint(_aim + glm::vec3(1, 0, 0))) - glm::vec2(as));
    float dist = px / std::max(unit, 1.f);
    if (_lifted) {
        if (there) return;
        if (_regrabAt < 0) _regrabAt = now + Draw(_model.reactMin, _model.reactMax);
        if (now < _regrabAt) return;
        _lifted = false;
        _liftAt = _regrabAt = -1;
    }
    // Passed: the knob once pointed at this spot and now points away from it. A knob still pushed towards
    // the last spot right after a new choice has passed nothing (taken for a pass, the thumb lifted at once
    // and ran the pilot on the wrong way for a reaction time).
    const bool pushed = _fingerDown && glm::length(_knob) > 0.05f;
    if (pushed && glm::dot(d, _knob) > 0) _headedThere = true;
    bool passed = pushed && _headedThere && glm::dot(d, _knob) < 0;
    if (_liftAt < 0 && (dist < 0.1f || passed || (there && dist < 0.3f)))
        _liftAt = now + Draw(_model.releaseMin, _model.releaseMax);
    if (_liftAt >= 0 && now >= _liftAt) {
        PLOG_DEBUG("bot", "human: lifts " << dist << " from the spot" << (there ? ", on the pad" : ""));
        _knob = {0, 0};
        Joystick({0, 0});
        _lifted = true;
        return;
    }
    glm::vec2 goal = _liftAt >= 0 || px <= 0 ? _knob : d / px * std::clamp(dist / 0.6f, 0.35f, 1.f);
    glm::vec2 step = goal - _knob;
    float most = _model.knobSpeed * Time::deltaTime();
    if (glm::length(step) > most) step *= most / glm::length(step);
    _knob += step;
    if (glm::length(_knob) > 1e-3f) Joystick(_knob);
}

void AutoPilot::SteerByWalking() {
    Player* player = ThePlayer();
    Plan plan = Best();
    if (plan.charge && plan.chargeIn < kWalkChargeLead + (_human ? HumanLag(_model) : 0))
        _charging = true;
    else if (!plan.charge)
        _charging = false;
    // The diver starts in the air and comes down only while the pilot stands on its dive pad.
    Mecha* mecha = player->mecha();
    Transform* dive = mecha && mecha->Activator ? mecha->Activator->transform()->Find("Dive") : nullptr;
    bool diver = dive && dive->gameObject()->activeInHierarchy();
    float dx = plan.target - _p;
    bool clear = true;
    for (const Row& r : Rows())
        if (!r.pickup) clear = false;
    // The gun and the drill are stations too: walked to when the walls ahead ask for them and nothing
    // more pressing does. Bombs go with the HUD's throw button, which a walking player has as well.
    UISystem& ui = _engine.System<UISystem>();
    GameObject* bomb = ui.FindControlObject("bBomb");
    bool atHand = bomb && UISystem::IsInteractableControl(bomb);
    HazardSense::Tools tools = _sense.Choose(_p, atHand && _bombCooldown <= 0);
    if (_bombCooldown > 0) --_bombCooldown;
    if (tools.bomb && ui.ClickByName("bBomb")) _bombCooldown = 60;
    std::string want;
    if (_charging)
        want = "Charge";
    else if (!diver && plan.fly)
        want = "Fly";
    else if (dx > 0.25f)
        want = "LeverR";
    else if (dx < -0.25f)
        want = "LeverL";
    else if (tools.drill)
        want = "Drill";
    else if (tools.gun)
        want = "Gun";
    else if (diver && !plan.fly)
        want = "Dive";
    else if (clear)
        want = "Boost";
    WalkTo(want);
}

bool AutoPilot::FightBoss() {
    Map* map = TheGame()->map();
    if (!map || !map->isBoss) return false;
    Boss* boss = map->GetComponentInChildren<Boss>();
    bool over = !boss || boss->isDead;
    if (_walkOnly) {
        FightBossOnFoot(over ? nullptr : boss);
        return true;
    }
    // The boss strikes on its rhythm, and its wind-up shows which blow comes. The mecha takes a moment to
    // rise, so it takes off before an attack is due and stays up until that blow is over.
    constexpr float kTakeOff = 0.6f;
    float now = Time::time();
    bool fly = false;
    if (!over) {
        ReadBlow(boss);
        float due = boss->Timeattack < 0 ? now + 2 : boss->Timeattack + boss->delayAttack;
        bool unread =
            boss->Timeattack >= 0 && boss->Timeattack != _blowStart && now - boss->Timeattack < 0.5f;
        fly = due - now < kTakeOff || unread || (_blow == Blow::Swipe && now < _blowStart + kSwipeTo) ||
              (_blow == Blow::Slam && now < _blowStart + kQuakeAt + 0.15f);
    }
    Hold("bFly", fly);
    Hold("bGun", !over);
    if (over) return true;
    UseHudOnBoss(false);
    return true;
}

void AutoPilot::UseHudOnBoss(bool ram) {
    // The HUD's buttons are a walking player's too: a bomb at hand is thrown at the boss, and a charge rams
    // it as a blow lands (nothing hurts a charging mecha, and the boss takes a hit each time its body meets
    // the mecha's front).
    UISystem& ui = _engine.System<UISystem>();
    if (_bombCooldown > 0) --_bombCooldown;
    GameObject* bomb = ui.FindControlObject("bBomb");
    if (_bombCooldown <= 0 && bomb && UISystem::IsInteractableControl(bomb) && ui.ClickByName("bBomb"))
        _bombCooldown = 60;
    GameObject* charge = ui.FindControlObject("bCharge");
    Player* player = ThePlayer();
    if (!ram || !charge || !UISystem::IsInteractableControl(charge) || !player || !player->mecha() ||
        player->mecha()->charge)
        return;
    float now = Time::time();
    bool lands =
        (_blow == Blow::Swipe && now > _blowStart + kSwipeFrom - 0.1f && now < _blowStart + kSwipeTo) ||
        (_blow == Blow::Slam && std::abs(now - (_blowStart + kQuakeAt - 0.2f)) < 0.1f);
    if (lands) ui.ClickByName("bCharge");
}

void AutoPilot::ReadBlow(Boss* boss) {
    // The blow in progress, read from the boss's wind-up once its attack has started.
    Animator* a = boss->anim();
    if (!a || boss->Timeattack < 0 || boss->Timeattack == _blowStart) return;
    auto is = [&](const char* n) {
        return a->GetCurrentStateInfo().IsName(n) || a->GetNextStateInfo().IsName(n);
    };
    Blow seen = is("Swipe") ? Blow::Swipe : is("Slam") ? Blow::Slam : Blow::None;
    if (seen == Blow::None) return;
    _blow = seen;
    _blowStart = boss->Timeattack;
}

float AutoPilot::RunTime(const std::string& from, const std::string& to) const {
    Player* player = ThePlayer();
    Mecha* mecha = player ? player->mecha() : nullptr;
    if (!mecha || !mecha->Activator || !player->character) return 0;
    Transform* root = mecha->Activator->transform();
    Transform* b = root->Find(to);
    if (!b) return 0;
    glm::vec3 a = from.empty() ? player->character->transform()->position() : glm::vec3(0);
    if (!from.empty()) {
        Transform* f = root->Find(from);
        if (!f) return 0;
        a = f->position();
    }
    glm::vec3 d = b->position() - a;
    // The pad takes the pilot as soon as its capsule overlaps the trigger; the last steps are slower.
    float run = std::max(0.f, glm::length(glm::vec2{d.x, d.z}) - 0.5f);
    return run / std::max(0.5f, player->speed) + 0.15f;
}

bool AutoPilot::OnPad(const std::string& station) const {
    Player* player = ThePlayer();
    Mecha* mecha = player ? player->mecha() : nullptr;
    if (!mecha || !mecha->Activator) return false;
    Transform* pad = mecha->Activator->transform()->Find(station);
    auto* a = pad ? pad->gameObject()->GetComponent<Activator>() : nullptr;
    return a && a->activate();
}

// On foot, the pilot is one place at a time: on the gun's pad the gun fires (four shots a second, every one
// into the boss), on a lever's pad the boss turns aside so that its swipe's wave runs past the mecha, on the
// fly pad the mecha is in the air, above the wave and the earthquake. The swipe shows too late to run to a
// lever after its wind-up, so the pilot stands on a lever as each attack starts, unless it is flying
// already; a slam leaves time to shoot before the run to the fly pad for the earthquake.
void AutoPilot::FightBossOnFoot(Boss* boss) {
    if (!boss) {
        _blow = Blow::None;
        WalkTo("");
        return;
    }
    Player* player = ThePlayer();
    float now = Time::time();
    ReadBlow(boss);
    bool flying = player->isFlyActivated();
    if (flying && _flySince < 0) _flySince = now;
    if (!flying) _flySince = -1;
    // Before its first frame of play the boss's rhythm is not started: the first attack comes 2 s after it.
    if (boss->Timeattack < 0 && _rhythmFrom < 0) _rhythmFrom = now;
    float due = boss->Timeattack < 0 ? _rhythmFrom + 2 : boss->Timeattack + boss->delayAttack;
    // The lever the pilot stands on, else the nearer one.
    const std::string lever = OnPad("LeverR")                                 ? "LeverR"
                              : OnPad("LeverL")                               ? "LeverL"
                              : RunTime("", "LeverL") < RunTime("", "LeverR") ? "LeverL"
                                                                              : "LeverR";
    // In a chase the levers would swing the walking boss round the arena: there only the fly pad dodges, and
    // the swipe matters only once the boss has come within its reach.
    Map* map = TheGame()->map();
    const bool chase = map && map->chase;
    // A person who has a charge at hand in a chase rams each blow instead of flying over it (a charging
    // mecha takes no hit, and a flying one rams nothing): getting into the air a reaction late leaves it up
    // at every blow, out of the rams' reach, and the boss is never worn down.
    GameObject* chargeButton = _engine.System<UISystem>().FindControlObject("bCharge");
    const bool ramInstead =
        _human && chase && chargeButton && UISystem::IsInteractableControl(chargeButton) && !flying;
    const bool inReach = boss->transform()->position().z < kSwipeReach && !ramInstead;
    struct Safe {
        std::string pad;
        float by;  // on it by then
    };
    std::vector<Safe> safe;  // the pads that dodge what comes; none: nothing to fear yet
    if (_blow == Blow::Slam && now < _blowStart + kQuakeAt + 0.15f) {
        safe.push_back({"Fly", _blowStart + kQuakeAt - 0.25f});
    } else if (_blow == Blow::Swipe && now < _blowStart + kSwipeTo) {
        // Too late to take off now; stay where the pilot is safe, or take the nearer lever's turn.
        if (inReach) {
            bool above = flying && _flySince <= _blowStart + kSwipeFrom - kSinkTime;
            if (above || chase) safe.push_back({"Fly", now});
            if (!above && !chase) safe.push_back({lever, now});
        }
    } else {
        _blow = Blow::None;
        // Either blow may come: the fly pad covers both when the mecha is up in time, a lever covers the
        // swipe (a slam leaves time to run on). Out of the swipe's reach only a slam matters, and it gives
        // warning.
        if (inReach) {
            safe.push_back({"Fly", flying ? due : due + kSwipeFrom - kSinkTime});
            if (!chase) safe.push_back({lever, due - 0.05f});
        }
    }
    // A person gets there later than a run takes (a decision, a thumb): it sets off earlier, as it learns to.
    if (_human)
        for (Safe& c : safe) c.by -= HumanLag(_model);
    std::string want = "Gun";
    if (!safe.empty()) {
        // Shoot while there is time to run to the gun, fire a little and be on a safe pad by its time.
        auto slack = [&](const Safe& c) { return c.by - now - RunTime("", "Gun") - RunTime("Gun", c.pad); };
        const Safe* viaGun = &safe.front();
        for (const Safe& c : safe)
            if (slack(c) > slack(*viaGun)) viaGun = &c;
        bool shoot =
            slack(*viaGun) > kMinShoot || (OnPad("Gun") && now + RunTime("Gun", viaGun->pad) < viaGun->by);
        if (!shoot) {
            // Stay on a safe pad the pilot is on (the fly pad while the mecha is up), else run to the one
            // reached with the most time to spare.
            const Safe* best = nullptr;
            for (const Safe& c : safe) {
                bool here = c.pad == "Fly" ? flying : OnPad(c.pad);
                if (here) {
                    best = &c;
                    break;
                }
                if (!best || c.by - RunTime("", c.pad) > best->by - RunTime("", best->pad)) best = &c;
            }
            want = best->pad;
        }
    }
    if (Time::frameCount() % 30 == 0)
        PLOG_DEBUG("bot", "boss life "
                              << boss->life << " blow " << int(_blow) << " to " << want << " due in "
                              << due - now << " flying " << flying << " arena turned "
                              << (map && map->PlatformBoss ? map->PlatformBoss->localEulerAngles().y : 0.f)
                              << " boss x " << boss->transform()->position().x);
    WalkTo(want);
    UseHudOnBoss(true);
}

void AutoPilot::Tick() {
    Game* game = TheGame();
    Player* player = ThePlayer();
    if (!game || !player || !player->mecha() || game->state() != Game::States::Playing) return;
    ReadScene();
    if (Time::frameCount() % 30 == 0)
        PLOG_DEBUG("bot", "z " << -TheGame()->map()->transform()->position().z << " x " << _p << " y "
                               << _mapY << " speed " << player->speedMecha << " threats " << _threats.size()
                               << " life " << player->mecha()->life() << (_walking ? " walking" : " panel"));
    if (_walkOnly) {
        if (!FightBoss()) SteerByWalking();
        return;
    }
    Map* map = game->map();
    if (map && map->isBoss) _walking = false;  // a boss is fought from the panel
    if (_walking) {
        // Leave the walk for the panel when something comes into the lane after all.
        bool clear = true;
        for (const Row& r : Rows())
            if (!r.pickup && Blocks(r, _p, false, false)) clear = false;
        if (clear) {
            Walk();
            return;
        }
        _walking = false;
        Joystick({0, 0});
    }
    if (!_panelShown) {
        if (player->isCharacterPlay && --_toggleCooldown <= 0) {
            _engine.System<UISystem>().ClickByName("bPanel");
            _toggleCooldown = 10;
        }
        if (!player->isCharacterPlay) _panelShown = true;
        return;
    }
    if (FightBoss()) return;
    Steer();
}

}  // namespace Varnholt
