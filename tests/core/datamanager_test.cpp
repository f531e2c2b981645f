/*
 * Exercises the saved game data: DataManager's getters and setters over PlayerPrefs, covering key
 * names, defaults, JSON objects, the level and boss counters, skins and characters. Each test
 * starts with an empty store in its own temporary folder and a DataManager on a live engine.
 * Values are written through the DataManager and read back through it, or straight from
 * PlayerPrefs under the full key when the stored form matters.
 */
#include <gtest/gtest.h>

#include <climits>

#include <filesystem>
#include <map>

#include "core/datamanager.h"
#include "modules/module.h"
#include "platform/core/core.h"
#include "platform/data/json.h"
#include "platform/data/playerprefs.h"

using namespace Varnholt;
using namespace platform;

namespace {
struct StoreTest : ::testing::Test {
    std::filesystem::path dir;
    Engine engine;
    DataManager* data = nullptr;
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("store-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        // The store is opened before the DataManager is added, so anything the component reads or
        // writes goes to this folder.
        PlayerPrefs::Open(dir.string());
        data = GameObject::Create("data")->AddComponent<DataManager>();
    }
    void TearDown() override {
        PlayerPrefs::Close();
        std::filesystem::remove_all(dir);
    }
};
using Revenue = std::map<std::string, double>;
struct V2Store : ADataManager {
    V2Store() : ADataManager("", 2) {}
};
}  // namespace

TEST_F(StoreTest, KeySchemeAddsPrefixAndVersion) {
    data->SetInt(DataManager::LEVEL, 4);
    EXPECT_EQ(PlayerPrefs::GetInt("LEVEL1", 0), 4);
    EXPECT_TRUE(data->HasKey("LEVEL"));
    EXPECT_FALSE(data->HasKey("LEVEL1"));  // its full key is LEVEL11
    EXPECT_EQ(data->GetKey("SKINUNLOCK" + std::to_string(3)), "SKINUNLOCK31");
    V2Store v2;
    // -7 is no value the test stored, so getting it back shows the default was used and not
    // version 1's 4.
    EXPECT_EQ(v2.GetInt("LEVEL", -7), -7);  // a new version starts afresh
    EXPECT_EQ(PlayerPrefs::GetInt("LEVEL1", 0), 4);
}

TEST_F(StoreTest, BoolsObjectsAndDeleteAll) {
    // Written past the DataManager: a stored 2 reads as false, so a bool is not simply any
    // non-zero number.
    PlayerPrefs::SetInt("FLAG1", 2);
    EXPECT_FALSE(data->GetBool("FLAG"));
    EXPECT_TRUE(data->GetBool("ABSENT", true));
    EXPECT_TRUE(data->GetObject<Revenue>("REVENUE").empty());
    data->SetObject<Revenue>("REVENUE", {{"a", 0.5}});
    EXPECT_EQ((data->GetObject<Revenue>("REVENUE").at("a")), 0.5);
    {
        LogCapture log;
        data->SetString("REVENUE", "{not json");
        EXPECT_TRUE(data->GetObject<Revenue>("REVENUE").empty());
        EXPECT_EQ(log.Count("not valid JSON"), 1);
    }
    // The coins outlive a plain DeleteAll; passing true removes them as well.
    Module::SetInt("COINS", 40);
    data->DeleteAll();
    EXPECT_EQ(Module::GetInt("COINS", 0), 40);
    data->DeleteAll(true);
    EXPECT_EQ(Module::GetInt("COINS", 0), 0);
    EXPECT_FALSE(data->HasKey("FLAG"));
}

TEST_F(StoreTest, FreshInstallDefaults) {
    EXPECT_EQ(data->GetLevel(), 1);
    EXPECT_EQ(data->BossLevel(), 0);
    EXPECT_FALSE(data->IsBossLevelDone());
    EXPECT_EQ(data->GetSkillUnlock(), 0.f);
    EXPECT_EQ(data->GetSkillIndex(), 0);
    EXPECT_EQ(data->GetSkin(), 0);
    EXPECT_EQ(data->GetPseudo(), "Player");
    EXPECT_EQ(data->GetNumCharacter(), -1);
}

TEST_F(StoreTest, LevelAndBossCycle) {
    for (int i = 0; i < 4; ++i) data->NextLevel();
    data->SetBossLevelDone(false);
    EXPECT_EQ(data->NextLevel(), 6);  // level 5 -> 6 and the boss flag stays clear
    EXPECT_FALSE(data->IsBossLevelDone());
    // Each call adds one to the boss counter, 0 to 2 here, and sets the done flag; the level stays
    // 6 until NextLevel, which also clears the flag.
    data->SetBossLevel();
    data->SetBossLevel();
    EXPECT_EQ(data->GetLevel(), 6);
    EXPECT_EQ(data->BossLevel(), 2);
    EXPECT_TRUE(data->IsBossLevelDone());
    EXPECT_EQ(data->NextLevel(), 7);
    EXPECT_FALSE(data->IsBossLevelDone());

    data->SetInt(DataManager::LEVEL, 1);
    EXPECT_EQ(data->PrevLevel(), 1);
    EXPECT_EQ(data->GetLevel(), 1);
    data->SetInt(DataManager::LEVEL, 4);
    EXPECT_EQ(data->PrevLevel(), 3);

    // Counters edited to the ends of an int stay there instead of wrapping round.
    data->SetInt(DataManager::LEVEL, INT_MAX);
    EXPECT_EQ(data->NextLevel(), INT_MAX);
    // One below INT_MIN would overflow; PrevLevel answers with its floor of 1, as it did from
    // level 1.
    data->SetInt(DataManager::LEVEL, INT_MIN);
    EXPECT_EQ(data->PrevLevel(), 1);
    data->SetInt(DataManager::BOSSLEVEL, INT_MAX);
    data->SetBossLevel();
    EXPECT_EQ(data->BossLevel(), INT_MAX);
}

TEST_F(StoreTest, SkillsSkinsAndCharacters) {
    data->AddSkillUnlock(0.7f);
    data->AddSkillUnlock(0.7f);
    EXPECT_NEAR(data->GetSkillUnlock(), 1.4f, 1e-5);  // no clamping
    data->ResetSkillUnlock();
    EXPECT_EQ(data->GetSkillUnlock(), 0.f);

    // Choosing and unlocking are separate: skin 3 is chosen while still locked, and unlocking 5
    // leaves 3 chosen.
    data->SetSkin(3);
    EXPECT_FALSE(data->IsSkinUnlock(3));
    data->SetSkinUnlock(5);
    EXPECT_EQ(data->GetSkin(), 3);
    EXPECT_TRUE(data->IsSkinUnlock(5));

    EXPECT_TRUE(data->IsUnlockNumCharacter(0));  // character 0 is always unlocked on first ask
    // Asking also writes the unlock: NUMCHARACTER, index 0 and version 1 make the key
    // NUMCHARACTER01.
    EXPECT_EQ(PlayerPrefs::GetInt("NUMCHARACTER01", 0), 1);
    EXPECT_FALSE(data->IsUnlockNumCharacter(2));
    data->UnlockNumCharacter(2);
    EXPECT_TRUE(data->IsUnlockNumCharacter(2));
}
