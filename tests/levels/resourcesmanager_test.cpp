#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "core/datamanager.h"
#include "levels/resourcesmanager.h"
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
        dir = std::filesystem::temp_directory_path() / ("maps-test-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        PlayerPrefs::Open(dir);
        Resources::SetRoots({std::filesystem::path(COCKPIT_FIXTURES) / "levels"});
        engine = std::make_unique<Engine>();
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
        engine.reset();
        Resources::ResetRoots();
        PlayerPrefs::Close();
        std::filesystem::remove_all(dir);
    }
    std::string Choose() {
        auto m = maps->GetMap();
        return m ? m->rootName() : "";
    }
    void Win() {  // what the state machine does after a win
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
    EXPECT_EQ(played, (std::vector<std::string>{"Map0", "Map1", "Map2", "Map3", "Map4", "Boss0", "Map5",
                                                "Map6", "Map7", "Map8", "Map9"}));
    // Level 11 is n = 10, a multiple of 5, but past the last normal map: random, never a boss.
    std::string next = Choose();
    ASSERT_EQ(next.rfind("Map", 0), 0u) << next;
    EXPECT_GE(std::stoi(next.substr(3)), 3);
}

TEST_F(MapChoiceTest, BossMapsTakenInTurnByBeatenCount) {
    data->SetInt(DataManager::LEVEL, 6);
    for (auto [beaten, boss] : {std::pair{0, "Boss0"}, {1, "Boss1"}, {2, "Boss0"}, {3, "Boss1"}}) {
        data->SetBossLevelValue(beaten);
        maps->SetMapLast(nullptr);
        EXPECT_EQ(Choose(), boss) << beaten;
    }
    data->SetBossLevelDone(true);
    maps->SetMapLast(nullptr);
    EXPECT_EQ(Choose(), "Map5");
}

TEST_F(MapChoiceTest, SameMapAfterLossNewOneAfterWin) {
    data->SetInt(DataManager::LEVEL, 21);  // past the last normal map: random from 3 to 9
    Random::InitState(5);
    std::set<std::string> seen;
    for (int round = 0; round < 30; ++round) {
        std::string first = Choose();
        EXPECT_EQ(Choose(), first);  // lost or abandoned: replayed on the same template
        int idx = std::stoi(first.substr(3));
        EXPECT_GE(idx, 3);
        EXPECT_LE(idx, 9);
        seen.insert(first);
        Win();
    }
    EXPECT_GT(seen.size(), 3u);
}

TEST_F(MapChoiceTest, ReachMapCountAndTemplatesLoadedOnce) {
    data->SetInt(DataManager::LEVEL, 9);
    EXPECT_FALSE(maps->ReachMapCount());
    data->SetInt(DataManager::LEVEL, 10);
    EXPECT_TRUE(maps->ReachMapCount());
    EXPECT_EQ(maps->_GetMap(3), maps->_GetMap(13));  // index modulo the count, cached
}

TEST_F(MapChoiceTest, UnloadRequestsMergeIntoOneRelease) {
    maps->UnloadUnusedAssets();
    maps->UnloadUnusedAssets();
    EXPECT_EQ(maps->releaseCount(), 0);
    engine->Frame(0.016f);
    EXPECT_EQ(maps->releaseCount(), 1);
    engine->Frame(0.016f);
    EXPECT_EQ(maps->releaseCount(), 1);
}
