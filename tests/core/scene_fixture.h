#pragma once
// The game's main scene on a real engine over a fresh preferences file, with the small maps of
// tests/fixtures/flow in front of the shipped assets: Map0 and Map2..Map5 have their win zone far away,
// Map1 a metre or two ahead of the mecha, Boss0 a boss arena. Helpers read what the framework records.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ads/adsmanager.h"
#include "core/datamanager.h"
#include "core/registry_reset.h"
#include "flow/game.h"
#include "framework/soundmanager.h"
#include "framework/vhmanager.h"
#include "levels/cam.h"
#include "levels/map.h"
#include "levels/resourcesmanager.h"
#include "menus/menugame.h"
#include "menus/menuhome.h"
#include "menus/menulose.h"
#include "menus/menuwin.h"
#include "pilot/mecha.h"
#include "pilot/player.h"
#include "platform/audio/audiosource.h"
#include "platform/core/core.h"
#include "platform/data/playerprefs.h"
#include "platform/data/prefab.h"
#include "platform/services/haptics.h"

namespace flowtest {

constexpr float kDt = 1.f / 60.f;
using States = Varnholt::Game::States;

// Calls `on` when its object becomes shown or hidden: a test's window into the order of effects.
struct ShowProbe : platform::Behaviour {
    std::function<void(bool shown)> on;
    void OnEnable() override {
        if (on) on(true);
    }
    void OnDisable() override {
        if (on) on(false);
    }
};

struct SceneTest : ::testing::Test {
    std::filesystem::path dir;
    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<platform::LogCapture> log;

    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("flow-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        log = std::make_unique<platform::LogCapture>();
        platform::Haptics::ClearPlayed();
        platform::Resources::ResetRoots();
        auto roots = platform::Resources::roots();
        roots.insert(roots.begin(), std::filesystem::path(COCKPIT_FIXTURES) / "flow");
        platform::Resources::SetRoots(roots);
    }
    void TearDown() override {
        EndRun();
        platform::Resources::ResetRoots();
        // A flow that works writes no error on the way.
        for (auto& l : log->lines())
            EXPECT_NE(l.level, platform::LogLevel::Error) << l.category << ": " << l.message;
        log.reset();
        // Later tests that use the store without opening it get the build tree's default folder, not
        // this test's (which would be made again after its removal and left behind).
        platform::PlayerPrefs::SetDataDir({});
        std::filesystem::remove_all(dir);
    }

    // A launch: the main scene at the persisted `level` (unless 0: as stored), run to its first frame.
    void StartRun(int level = 1) {
        using namespace Varnholt;
        platform::PlayerPrefs::Open(dir.string());
        platform::Haptics::ClearPlayed();
        game_test::ResetGameRegistry();
        engine = std::make_unique<platform::Engine>();
        ASSERT_TRUE(platform::LoadScene("Scenes/Main"));
        ASSERT_TRUE(VHBehaviour::IsInit());
        if (level > 0) data()->SetInt(DataManager::LEVEL, level);
        Frames(1);
        ASSERT_EQ(state(), States::Home);
        ASSERT_TRUE(game()->map());
    }
    void EndRun() {
        if (!engine) return;
        engine.reset();
        platform::PlayerPrefs::Close();
    }

    void Frames(int n) { engine->RunFrames(n, kDt); }
    bool RunUntil(const std::function<bool()>& pred, float seconds) {
        return engine->RunUntil(pred, seconds, kDt);
    }

    Varnholt::Game* game() const { return Varnholt::Game::Current(); }
    Varnholt::DataManager* data() const { return Varnholt::VHBehaviour::DATAMANAGER.get(); }
    Varnholt::ResourcesManager* maps() const { return Varnholt::VHBehaviour::RESOURCESMANAGER.get(); }
    Varnholt::GameUtils::VHManager* vh() const { return Varnholt::VHBehaviour::VHMANAGER.get(); }
    Varnholt::Player* player() const { return Varnholt::VHBehaviour::PLAYER.get(); }
    Varnholt::Cam* cam() const { return Varnholt::VHBehaviour::CAM.get(); }
    States state() const { return game()->state(); }
    int level() const { return data()->GetLevel(); }
    std::string mapName() const { return game()->map() ? game()->map()->gameObject()->name() : ""; }
    std::string mapLastName() const { return maps()->mapLast() ? maps()->mapLast()->rootName() : ""; }

    // What the framework recorded: haptics played, games counted, effects asked for.
    int MediumImpacts() const {
        auto& p = platform::Haptics::played();
        return int(std::count(p.begin(), p.end(), platform::HapticPreset::MediumImpact));
    }
    static int GameCount() { return platform::PlayerPrefs::GetInt("VH_PLAYER_GAME_COUNT", 0); }
    platform::AudioSource* Effect(const std::string& key) const {
        auto& e = vh()->soundManager->effects();
        auto it = e.find(key);
        return it == e.end() || !it->second ? nullptr : it->second->audioSource.get();
    }
    bool EffectPlaying(const std::string& key) const {
        auto* s = Effect(key);
        return s && s->isPlaying();
    }
    // How many map copies hang under the game's object (the old one goes at the end of its frame).
    int MapCopies() const { return int(game()->GetComponentsInChildren<Varnholt::Map>(true).size()); }

    ShowProbe* Probe(platform::Component* menu, std::function<void(bool)> on) {
        auto* p = menu->gameObject()->AddComponent<ShowProbe>();
        p->on = std::move(on);
        return p;
    }
    void Play() {
        game()->SetState(States::Playing);
        ASSERT_EQ(state(), States::Playing);
    }
};

}  // namespace flowtest
