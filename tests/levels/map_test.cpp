#include <set>
#include <string>

#include "core/scene_fixture.h"
#include "hazards/boss.h"
#include "levels/cam.h"
#include "menus/uibossprogress.h"
#include "pilot/activator.h"
#include "pilot/mecha.h"
#include "pilot/player.h"
#include "platform/data/json.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"

using namespace Varnholt;
using namespace platform;
using flowtest::SceneTest;
using flowtest::States;

namespace {

struct MapTest : SceneTest {
    GameObject* Spawn(const std::string& probe, Transform* under) {
        auto prefab = Resources::Load<Prefab>("Probes/" + probe);
        EXPECT_TRUE(prefab);
        return Instantiate(prefab, under);
    }
    Transform* WinZoneOf(Map* map) {
        // ASSERT_TRUE cannot be used in a function that returns a value, so a missing zone is
        // recorded as a failure and null is returned.
        auto* zone = map->GetComponentInChildren<WinZone>();
        EXPECT_TRUE(zone);
        return zone ? zone->transform() : nullptr;
    }
    void ExpectPlacement(const glm::vec3& rig, float tilt) {
        glm::vec3 p = cam()->transform()->position();
        glm::vec3 e = cam()->vhCamera->transform()->localEulerAngles();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], rig[i], 1e-5f);
        EXPECT_NEAR(e.x, tilt, 1e-3f);
        EXPECT_TRUE(cam()->vhCamera->gameObject()->activeSelf());
        EXPECT_FALSE(cam()->CameraChest->gameObject()->activeSelf());
    }
    // What a walking player needs in sight: every station of the mecha, inside the screen and above the
    // banner strip at its bottom; on a boss map the boss's head too, below its life bar.
    void ExpectInSight() {
        // The ASSERTs in here leave only this helper; the calling test carries on after a failure.
        Camera* camera = cam()->vhCamera.get();
        float w = float(Engine::current().screenWidth()), h = float(Engine::current().screenHeight());
        Mecha* m = player()->mecha();
        ASSERT_TRUE(camera && m && m->Activator);
        int seen = 0;
        for (Transform* t : m->Activator->transform()->children()) {
            if (!t->gameObject()->activeInHierarchy() || !t->gameObject()->GetComponent<Activator>())
                continue;
            glm::vec3 s = camera->WorldToScreenPoint(t->position());
            // A point behind the camera can still project to coordinates inside the screen, so
            // depth is checked apart from x and y.
            EXPECT_GT(s.z, 0) << t->gameObject()->name();
            // Screen y grows upwards from the bottom: on a screen 1000 high a station has to be
            // above 80.
            EXPECT_TRUE(s.x > 0 && s.x < w && s.y > 0.08f * h && s.y < h)
                << t->gameObject()->name() << " at " << s.x << ", " << s.y;
            ++seen;
        }
        // The loop skips inactive children and those without an Activator; without this count it
        // would pass with no station checked at all.
        EXPECT_EQ(seen, 8) << "the eight stations of the plain mecha";
        if (Boss* boss = game()->map()->GetComponentInChildren<Boss>()) {
            Transform* head = boss->transform()->Find("Model/Hips/Head");
            ASSERT_TRUE(head);
            // The point tested is 1.6 above the head's own position. On a screen 1000 high it has
            // to fall between 300 and 720.
            glm::vec3 s = camera->WorldToScreenPoint(head->position() + glm::vec3(0, 1.6f, 0));
            EXPECT_TRUE(s.x > 0 && s.x < w && s.y > 0.3f * h && s.y < 0.72f * h) << s.x << ", " << s.y;
        }
    }
};

}  // namespace

TEST_F(MapTest, StartPlacesTheRigByArenaAndSetsUpPickupsStripAndMecha) {
    struct Case {
        int level;
        const char* map;
        glm::vec3 rig;
        float tilt;
        bool strip;
    } cases[] = {
        {1, "Map0", {0, 0, 0}, 30, true},
        {6, "Boss0", Cam::kBossRig, Cam::kBossTilt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        StartRun(c.level);
        Frames(1);
        ASSERT_EQ(mapName(), c.map);
        ExpectPlacement(c.rig, c.tilt);
        ExpectInSight();
        ASSERT_TRUE(UI_BossProgress::Instance());
        // A boss map hides the strip's contents (its first child); the strip itself stays while levels
        // remain.
        Transform* strip = UI_BossProgress::Instance()->transform();
        ASSERT_GT(strip->childCount(), 0);
        EXPECT_EQ(strip->gameObject()->activeSelf() && strip->GetChild(0)->gameObject()->activeSelf(),
                  c.strip);
        // Items is optional, so a map without it passes.
        if (game()->map()->Items) {
            EXPECT_FALSE(game()->map()->Items->activeSelf());
        }
        ASSERT_TRUE(player()->mecha());
        EXPECT_EQ(player()->mecha()->transform()->parent(), player()->transform());

        // A rebuilt level sets the rig up again, whatever was done to it, and brings a fresh mecha.
        cam()->ShowChestCamera(true);
        cam()->transform()->SetPosition({5, 5, 5});
        // The id is kept rather than the pointer, since the old mecha may be gone by the time of
        // the comparison and a new one could reuse its address.
        uint64_t old = player()->mecha()->instanceId();
        Play();
        game()->SetState(States::Lose);
        game()->SetState(States::Home);
        Frames(1);
        ExpectPlacement(c.rig, c.tilt);
        EXPECT_NE(player()->mecha()->instanceId(), old);
        EXPECT_EQ(player()->GetComponentsInChildren<Mecha>(true).size(), 1u);
        EndRun();
        // Files left by the first level's run must not carry over into the next case.
        std::filesystem::remove_all(dir);
    }
}

TEST_F(MapTest, TheMechaReachingTheWinZoneWinsTheLevel) {
    StartRun(2);  // Map1: its win zone is just ahead
    // A looping sound is started so that winning has something to pause.
    vh()->soundManager->PlayEffect("Flyloop", 1.f, 1.f, true);
    Play();
    ASSERT_TRUE(RunUntil([&] { return state() == States::Win; }, 3));
    // The win itself moves the run on from level 2 to 3.
    EXPECT_EQ(level(), 3);
    EXPECT_TRUE(Effect("Flyloop")->isPaused());
}

TEST_F(MapTest, WinZoneAnswersTheMechaLayerOnly) {
    StartRun();
    Play();
    Transform* zone = WinZoneOf(game()->map());
    // Probes are parented to the zone, so they stay with it if the map moves during play. This one
    // goes first because a win would end the Playing state the check needs.
    Spawn("TaggedMecha", zone);  // tagged like the mecha but on another layer
    Frames(5);
    EXPECT_EQ(state(), States::Playing);
    Spawn("OnMechaLayer", zone);
    Frames(2);
    EXPECT_EQ(state(), States::Win);
}

TEST_F(MapTest, MapTriggerBringsTheMapToZEqualsZeroForTheMechaTagOnly) {
    StartRun();
    Map* map = game()->map();
    // A trigger volume on the map itself, well away from the real mecha.
    auto* box = map->gameObject()->AddComponent<BoxCollider>();
    box->SetIsTrigger(true);
    // The centre is local to the map, so once the map is moved to z 40 the volume sits around
    // world z 340, where Spot is placed.
    box->SetCenter({0, 0, 300});
    box->SetSize({4, 4, 4});
    map->transform()->SetPosition({3, -1, 40});
    // Spot is not a child of the map, so the probes stay put when the map jumps. Play is never
    // called, so only the trigger should move the map, and positions can be compared exactly.
    auto* spot = GameObject::Create("Spot");
    spot->transform()->SetPosition({3, -1, 340});
    Spawn("OnMechaLayer", spot->transform());
    Frames(5);
    EXPECT_EQ(map->transform()->position(), glm::vec3(3, -1, 40));
    Spawn("TaggedMecha", spot->transform());
    Frames(2);
    // Only z is reset; x and y keep the values given above.
    EXPECT_EQ(map->transform()->position(), glm::vec3(3, -1, 0));
    EXPECT_EQ(state(), States::Home);
}

// A long level's inert obstacles wait as records: at every point of the run, those whose box begins
// within Map::kReach of the mecha (at z = 0) stand where the file puts them, and the rest are not built.
TEST_F(MapTest, FarObstaclesAreBuiltAsTheyComeWithinReach) {
    StartRun();
    auto text = Resources::Load<TextAsset>("Maps/Map0");
    ASSERT_TRUE(text);
    Json map = Json::parse(text->text());
    Json far = {{"name", "Far"}, {"children", Json::array()}};
    struct Obstacle {
        const char* prefab;
        glm::vec3 at;
    };
    std::vector<Obstacle> obstacles;
    for (int i = 0; i < 40; ++i)
        obstacles.push_back({i % 3 ? "Prefabs/Block" : "Prefabs/Crate", {i % 2 ? 30.f : -30.f, 1, 40.f * i}});
    obstacles.push_back({"Prefabs/Block", {30, 1, 10}});  // near, after far ones in the file
    for (size_t i = 0; i < obstacles.size(); ++i)
        far["children"].push_back({{"prefab", obstacles[i].prefab},
                                   {"name", "Far" + std::to_string(i)},
                                   {"position", {obstacles[i].at.x, obstacles[i].at.y, obstacles[i].at.z}}});
    map["children"] = Json::array({map["children"][0], far});  // its ground and the obstacles
    maps()->SetMapLast(Prefab::ParseText(map.dump(), "Maps/Map0+far"));
    game()->Reset();
    Frames(1);
    Map* level = game()->map();
    ASSERT_TRUE(level);
    Transform* course = level->transform()->Find("Far");
    ASSERT_TRUE(course);
    EXPECT_GT(level->waiting(), 20u);

    // The first waiting one of each template is built at once, for its box.
    std::set<size_t> first;
    std::set<std::string> seen;
    for (size_t i = 0; i < obstacles.size(); ++i)
        if (obstacles[i].at.z - Map::kRoom > Map::kReach && seen.insert(obstacles[i].prefab).second)
            first.insert(i);
    for (float z = 0; z < 1600; z += 60) {
        level->transform()->SetPosition({0, 0, -z});
        Frames(1);
        for (size_t i = 0; i < obstacles.size(); ++i) {
            Transform* t = course->Find("Far" + std::to_string(i));
            float from = obstacles[i].at.z - z - 1;  // the box's near end: blocks and crates are 2 m
            if (from <= Map::kReach) {
                ASSERT_TRUE(t) << "Far" << i << " begins " << from << " m ahead";
                EXPECT_EQ(t->position(), obstacles[i].at + glm::vec3(0, 0, -z)) << i;
                EXPECT_TRUE(t->GetComponent<BoxCollider>());
            } else if (from > Map::kReach + Map::kRoom + 2 && !first.count(i)) {
                EXPECT_FALSE(t) << "Far" << i << " begins " << from << " m ahead";
            }
        }
    }
    EXPECT_EQ(level->waiting(), 0u);
    // In the order of the file, as if built with the rest.
    ASSERT_EQ(course->childCount(), int(obstacles.size()));
    for (int i = 0; i < course->childCount(); ++i)
        EXPECT_EQ(course->GetChild(i)->gameObject()->name(), "Far" + std::to_string(i));
}

// A planner that judges the whole course (the bot) has what may be in its way built first.
TEST_F(MapTest, ObstaclesPickedByTheirBoxAreBuiltAtOnce) {
    StartRun();
    auto text = Resources::Load<TextAsset>("Maps/Map0");
    Json map = Json::parse(text->text());
    Json far = {{"name", "Far"}, {"children", Json::array()}};
    for (int i = 0; i < 6; ++i)
        far["children"].push_back({{"prefab", "Prefabs/Block"},
                                   {"name", "Far" + std::to_string(i)},
                                   {"position", {i % 2 ? 12 : -12, 1, 700 + 50 * i}}});
    map["children"] = Json::array({map["children"][0], far});  // its ground and the obstacles
    maps()->SetMapLast(Prefab::ParseText(map.dump(), "Maps/Map0+far"));
    game()->Reset();
    Frames(1);
    Map* level = game()->map();
    Transform* course = level->transform()->Find("Far");
    size_t before = level->waiting();
    level->BuildWhere([](const Bounds& b) { return b.min().x > 0; });
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(course->Find("Far" + std::to_string(i)) != nullptr, i % 2 == 1) << i;
    EXPECT_EQ(level->waiting(), before - 3);
    level->BuildAhead(800);
    EXPECT_TRUE(course->Find("Far2"));
    EXPECT_FALSE(course->Find("Far4"));
}
