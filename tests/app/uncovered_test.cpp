// The interface leaves the play in sight: at 540 x 1170, on Home (with and without the bonus offer, on a
// normal and a boss level) and in play, no drawn control of the game's canvas covers a station's pad, the
// pilot or the boss, each projected from the world as the camera sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../core/phone_screen.h"
#include "flow/game.h"
#include "hazards/boss.h"
#include "levels/map.h"
#include "pilot/activator.h"
#include "pilot/mecha.h"
#include "pilot/pilot_common.h"
#include "pilot/player.h"
#include "platform/core/core.h"
#include "platform/data/playerprefs.h"
#include "platform/data/prefab.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/mesh.h"
#include "platform/render/meshrenderer.h"
#include "platform/ui/graphic.h"
#include "platform/ui/recttransform.h"

using namespace platform;
using namespace Varnholt;

namespace {

// A box on the screen in pixels, y up.
struct Box {
    glm::vec2 min{1e9f}, max{-1e9f};
    void Add(glm::vec2 p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    bool empty() const { return min.x > max.x; }
    // The area both boxes share, in square pixels.
    float Overlap(const Box& o) const {
        glm::vec2 lo = glm::max(min, o.min), hi = glm::min(max, o.max);
        return std::max(0.f, hi.x - lo.x) * std::max(0.f, hi.y - lo.y);
    }
};

struct Sight {
    std::string what;
    Box box;
};

class UncoveredTest : public ::testing::Test {
  protected:
    void Launch(int level) {
        ASSERT_NO_FATAL_FAILURE(
            _screen.Open("uncovered-test", [level] { PlayerPrefs::SetInt("LEVEL1", level); }));
        _engine = _screen.engine.get();
        Frames(30);
    }
    void TearDown() override { _screen.Close(); }
    void Frames(int n) { _screen.Frames(n); }

    static Camera* Cam() { return ViewCamera(); }
    // Every corner of each shown mesh under `root`, projected.
    static Box MeshesOnScreen(GameObject* root) {
        Box b;
        for (MeshRenderer* r : root->GetComponentsInChildren<MeshRenderer>()) {
            if (!r->gameObject()->activeInHierarchy()) continue;
            const MeshData& m = PrimitiveMesh(r->mesh);
            for (int i = 0; i < 8; ++i) {
                glm::vec3 local{i & 1 ? m.boundsMax.x : m.boundsMin.x, i & 2 ? m.boundsMax.y : m.boundsMin.y,
                                i & 4 ? m.boundsMax.z : m.boundsMin.z};
                glm::vec3 s = Cam()->WorldToScreenPoint(r->transform()->TransformPoint(local));
                b.Add({s.x, s.y});
            }
        }
        return b;
    }
    // What must stay in sight: each station's pad, the pilot and the boss.
    std::vector<Sight> Sights() const {
        std::vector<Sight> out;
        Player* pilot = VHBehaviour::PLAYER.get();
        if (!pilot || !Cam()) return out;
        if (Mecha* m = pilot->mecha(); m && m->Activator)
            for (Transform* t : m->Activator->transform()->children()) {
                auto* a = t->gameObject()->GetComponent<Activator>();
                if (!a || !t->gameObject()->activeInHierarchy()) continue;
                Activator::ScreenRect r = a->PadScreenRect();
                Box b;
                b.Add(r.min);
                b.Add(r.max);
                out.push_back({"station " + t->gameObject()->name(), b});
            }
        if (pilot->character) out.push_back({"pilot", MeshesOnScreen(pilot->character->gameObject())});
        // The boss: its body's volume (the box its blows and the pilot's shots meet).
        if (Map* map = Game::Current() ? Game::Current()->map() : nullptr)
            if (Boss* boss = map->GetComponentInChildren<Boss>())
                if (auto* body = boss->GetComponent<BoxCollider>()) {
                    Box b;
                    for (int i = 0; i < 8; ++i) {
                        glm::vec3 corner =
                            body->center() +
                            0.5f * body->size() * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
                        glm::vec3 p = Cam()->WorldToScreenPoint(boss->transform()->TransformPoint(corner));
                        b.Add({p.x, p.y});
                    }
                    out.push_back({"boss", b});
                }
        return out;
    }
    // Every drawn graphic of the game's canvases (the framework's screens and the ads are apart), except the
    // ones that are there to point at the play (the first level's hint and its arrow over a pad) and the
    // joystick under the finger.
    std::vector<std::pair<std::string, Box>> Controls() const {
        std::vector<std::pair<std::string, Box>> out;
        std::vector<Graphic*> graphics;
        for (GameObject* root : _engine->scene().GetRootGameObjects())
            if (root->name() != "VHManager")
                for (Graphic* g : root->GetComponentsInChildren<Graphic>()) graphics.push_back(g);
        for (Graphic* g : graphics) {
            if (!g->gameObject()->activeInHierarchy() || g->drawColor().a < 0.05f) continue;
            bool pointsAtPlay = false;
            for (Transform* t = g->transform(); t; t = t->parent())
                pointsAtPlay |= t->gameObject()->name() == "tHint" ||
                                t->gameObject()->name() == "iHintArrow" ||
                                t->gameObject()->name() == "Joystick";
            if (pointsAtPlay) continue;
            Rect r = g->rectTransform()->screenRect();
            if (r.size.x >= 540 * 0.9f && r.size.y >= 1170 * 0.5f) continue;  // a backdrop
            Box b;
            b.Add(r.min);
            b.Add(r.max());
            out.push_back({g->gameObject()->name(), b});
        }
        return out;
    }
    void ExpectNothingCovers(size_t atLeast) {
        Frames(1);
        std::vector<Sight> sights = Sights();
        ASSERT_GE(sights.size(), atLeast);
        std::vector<std::pair<std::string, Box>> controls = Controls();
        for (const Sight& s : sights) {
            ASSERT_FALSE(s.box.empty()) << s.what;
            for (const auto& [name, box] : controls)
                EXPECT_LE(s.box.Overlap(box), 4.f)
                    << name << " covers the " << s.what << " (" << s.box.min.x << "," << s.box.min.y << " - "
                    << s.box.max.x << "," << s.box.max.y << ")";
        }
        // The level label stands apart from the progress strip's back, where the strip shows: a gap of a few
        // pixels between them, not an edge shared.
        Box strip;
        for (const auto& [name, box] : controls)
            if (name == "Back" && box.max.y > 1170 * 0.85f) strip = box;
        for (const auto& [name, box] : controls)
            if (name == "tLevel" && !strip.empty()) {
                Box apart = box;
                apart.Add(box.min - glm::vec2(4));
                apart.Add(box.max + glm::vec2(4));
                EXPECT_EQ(strip.Overlap(apart), 0.f) << "the level label on the strip";
            }
    }

    PhoneScreen _screen;
    Engine* _engine = nullptr;
};

}  // namespace

TEST_F(UncoveredTest, HomeAndPlayLeaveStationsPilotAndBossInSight) {
    struct Case {
        const char* name;
        int level;
        bool play;
        size_t sights;  // stations, pilot and boss
    };
    for (Case c : {Case{"level 1 at Home", 1, false, 9}, Case{"level 3 at Home, the offer", 3, false, 9},
                   Case{"level 6 at Home, boss and offer", 6, false, 10}, Case{"level 1 in play", 1, true, 9},
                   Case{"level 6 in play, the boss", 6, true, 10}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Launch(c.level));
        ASSERT_TRUE(Game::Current());
        if (c.play) {
            Game::Current()->SetState(AGame::States::Playing);
            Frames(20);
        }
        ExpectNothingCovers(c.sights);
        TearDown();
    }
}
