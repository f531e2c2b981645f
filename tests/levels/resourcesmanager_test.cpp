/*
 * Checks which map template a level is played on, driving ResourcesManager and DataManager inside
 * a small headless-style scene with no game around them. The level number, the beaten-boss count
 * and the boss-done flag held by DataManager steer GetMap, while the manager remembers its last
 * choice until SetMapLast(nullptr) clears it. Most cases therefore set the data, clear that
 * memory, then ask for a map and compare its root name. The fixture reads template files from the
 * test fixtures; the last test writes its own series, partly broken, to a temporary folder.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/datamanager.h"
#include "levels/resourcesmanager.h"
#include "platform/core/core.h"
#include "platform/core/log.h"
#include "platform/data/playerprefs.h"
#include "platform/data/prefab.h"

using namespace Varnholt;
using namespace platform;

namespace {
struct MapChoiceTest : ::testing::Test {
    std::filesystem::path dir;
    std::unique_ptr<Engine> engine;
    DataManager* data = nullptr;
    ResourcesManager* maps = nullptr;

    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        dir = std::filesystem::temp_directory_path() / ("maps-test-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        PlayerPrefs::Open(dir);
        Resources::SetRoots({std::filesystem::path(COCKPIT_FIXTURES) / "levels"});
        engine = std::make_unique<Engine>();
        // These statics are shared by all tests in the process, so each set-up clears them before
        // creating its own managers.
        VHBehaviour::DATAMANAGER.reset();
        VHBehaviour::RESOURCESMANAGER.reset();
        engine->scene().BeginBatch();
        data = GameObject::Create("data")->AddComponent<DataManager>();
        maps = GameObject::Create("maps")->AddComponent<ResourcesManager>();
        maps->bossMaps = {Resources::Load<Prefab>("Bosses/Boss0"), Resources::Load<Prefab>("Bosses/Boss1")};
        maps->ignoreFirstMapRandom = 3;
        engine->scene().EndBatch();
    }
    void TearDown() override {
        // The engine goes first, while the resource roots and the preferences its objects use are
        // still in place; the folder is deleted last.
        engine.reset();
        Resources::ResetRoots();
        PlayerPrefs::Close();
        std::filesystem::remove_all(dir);
    }
    // Gives an empty string when there is no map, which Win then treats as a normal level.
    std::string Choose() {
        auto m = maps->GetMap();
        return m ? m->rootName() : "";
    }
    void Win() {  // what the state machine does after a win
        // The map's kind must be read before the memory is cleared, as a later call could choose
        // another map. Searching backwards from position 0 matches only a name that starts with
        // "Boss".
        bool boss = Choose().rfind("Boss", 0) == 0;
        maps->SetMapLast(nullptr);
        if (boss)
            data->SetBossLevel();
        else
            data->NextLevel();
    }
};
}  // namespace

TEST_F(MapChoiceTest, NormalMapsThenBossBeforeLevelSixThenRandom) {
    EXPECT_EQ(maps->numberMaps, 10);  // counted from the files
    std::vector<std::string> played;
    for (int i = 0; i < 11; ++i) {
        played.push_back(Choose());
        Win();
    }
    // Level 6 is played twice: n = 5 brings Boss0, and beating it marks the boss done without
    // raising the level, so Map5 follows.
    EXPECT_EQ(played, (std::vector<std::string>{"Map0", "Map1", "Map2", "Map3", "Map4", "Boss0", "Map5",
                                                "Map6", "Map7", "Map8", "Map9"}));
    // Level 11 is n = 10, a multiple of 5, but past the last normal map: random, never a boss.
    std::string next = Choose();
    ASSERT_EQ(next.rfind("Map", 0), 0u) << next;
    EXPECT_GE(std::stoi(next.substr(3)), 3);
}

TEST_F(MapChoiceTest, BossMapsTakenInTurnByBeatenCount) {
    data->SetInt(DataManager::LEVEL, 6);
    // With two boss maps the beaten count wraps round: 2 % 2 = 0 gives Boss0 again, and 3 % 2 = 1
    // gives Boss1.
    for (auto [beaten, boss] : {std::pair{0, "Boss0"}, {1, "Boss1"}, {2, "Boss0"}, {3, "Boss1"}}) {
        data->SetBossLevelValue(beaten);
        maps->SetMapLast(nullptr);
        EXPECT_EQ(Choose(), boss) << beaten;
    }
    // The level is still 6, but with its boss done it falls through to the normal map at index 5.
    data->SetBossLevelDone(true);
    maps->SetMapLast(nullptr);
    EXPECT_EQ(Choose(), "Map5");
}

TEST_F(MapChoiceTest, SameMapAfterLossNewOneAfterWin) {
    data->SetInt(DataManager::LEVEL, 21);  // past the last normal map: random from 3 to 9
    // A fixed seed makes the thirty draws repeatable, so the spread checked at the end does not
    // vary by chance.
    Random::InitState(5);
    std::set<std::string> seen;
    for (int round = 0; round < 30; ++round) {
        std::string first = Choose();
        EXPECT_EQ(Choose(), first);  // lost or abandoned: replayed on the same template
        int idx = std::stoi(first.substr(3));
        EXPECT_GE(idx, 3);
        EXPECT_LE(idx, 9);
        seen.insert(first);
        // Win sees the same remembered map, then clears it and raises the level, which stays in
        // the random range throughout.
        Win();
    }
    EXPECT_GT(seen.size(), 3u);
}

TEST_F(MapChoiceTest, ReachMapCountAndTemplatesLoadedOnce) {
    data->SetInt(DataManager::LEVEL, 9);
    EXPECT_FALSE(maps->ReachMapCount());
    data->SetInt(DataManager::LEVEL, 10);
    EXPECT_TRUE(maps->ReachMapCount());
    // With ten maps, 13 % 10 = 3, so both calls must return the same loaded template.
    EXPECT_EQ(maps->_GetMap(3), maps->_GetMap(13));  // index modulo the count, cached
}

TEST_F(MapChoiceTest, UnloadRequestsMergeIntoOneRelease) {
    maps->UnloadUnusedAssets();
    maps->UnloadUnusedAssets();
    EXPECT_EQ(maps->releaseCount(), 0);
    engine->Frame(0.016f);
    EXPECT_EQ(maps->releaseCount(), 1);
    // A second frame without a new request shows that the first release used up the pending one.
    engine->Frame(0.016f);
    EXPECT_EQ(maps->releaseCount(), 1);
}

// Broken content in the series: each bad map is skipped with one line for the next good one, and a missing
// file in the middle does not shorten the series.
TEST(MapSeries, BadMapsAreSkippedWithOneLineAndAGapKeepsTheRest) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("maps-series-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "Maps");
    auto write = [&](int n, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything loads it.
        std::ofstream(root / "Maps" / ("Map" + std::to_string(n) + ".json")) << text;
    };
    auto good = [](int n) {
        return R"({"name": "Map)" + std::to_string(n) + R"(", "components": [{"type": "Map"}]})";
    };
    write(0, "{\"name\": \"Map0\", \"components\": [");  // broken JSON
    write(1, good(1));
    write(2, "{}");  // parses, but no map in it
    write(3, good(3));
    // no Map4: a gap
    write(5, good(5));
    PlayerPrefs::Open(root / "data");
    Resources::SetRoots({root});
    {
        // Declared before the engine so that it captures messages logged from start-up on.
        LogCapture log;
        Engine engine;
        VHBehaviour::DATAMANAGER.reset();
        VHBehaviour::RESOURCESMANAGER.reset();
        engine.scene().BeginBatch();
        auto* data = GameObject::Create("data")->AddComponent<DataManager>();
        auto* maps = GameObject::Create("maps")->AddComponent<ResourcesManager>();
        engine.scene().EndBatch();
        // The count is the highest index plus one, 5 + 1, though only five files exist.
        EXPECT_EQ(maps->numberMaps, 6);
        std::vector<std::string> played;
        for (int level = 1; level <= 6; ++level) {
            data->SetInt(DataManager::LEVEL, level);
            maps->SetMapLast(nullptr);
            auto m = maps->GetMap();
            played.push_back(m ? m->rootName() : "(none)");
        }
        // Level 1 starts at index 0, which is broken, and moves on to Map1; level 2 gets Map1
        // directly. Levels 3 and 5 step over indexes 2 and 4 in the same way.
        EXPECT_EQ(played, (std::vector<std::string>{"Map1", "Map1", "Map3", "Map3", "Map5", "Map5"}));
        // A level edited to either end of an int still finds a good map.
        for (int level : {INT_MIN, INT_MAX}) {
            data->SetInt(DataManager::LEVEL, level);
            maps->SetMapLast(nullptr);
            auto m = maps->GetMap();
            ASSERT_TRUE(m) << level;
            EXPECT_TRUE(m->RootHas("Map")) << level;
        }
        // Counted after all eight lookups, so coming across a bad map again must not log it a
        // second time.
        EXPECT_EQ(log.Count("Maps/Map0 is missing or cannot be read; it is skipped", LogLevel::Error), 1);
        EXPECT_EQ(log.Count("Maps/Map2 has no Map on its root object; it is skipped", LogLevel::Error), 1);
        EXPECT_EQ(log.Count("Maps/Map4 is missing or cannot be read; it is skipped", LogLevel::Error), 1);
    }
    Resources::ResetRoots();
    PlayerPrefs::Close();
    fs::remove_all(root);
}
