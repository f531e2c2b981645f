#pragma once
// A framework root on a real engine over a fresh preferences file; "runs" of the app can be restarted on the
// same file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "framework/frameworkroot.h"
#include "framework/vhconfig.h"
#include "framework/vhmanager.h"
#include "platform/core/core.h"
#include "platform/data/playerprefs.h"
#include "platform/services/analyticsservice.h"
#include "platform/services/device.h"
#include "platform/services/haptics.h"

namespace fwtest {

constexpr float kDt = 1.f / 60.f;

struct FrameworkTest : ::testing::Test {
    std::filesystem::path dir;
    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<platform::LogCapture> log;
    std::shared_ptr<Varnholt::GameUtils::VHConfig> config;

    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("framework-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        log = std::make_unique<platform::LogCapture>();
        platform::Device::SetClockOffset(std::chrono::seconds(0));
        platform::Haptics::ClearPlayed();
        platform::AnalyticsService::ClearEvents();
        Varnholt::GameUtils::VHManager::developmentBuild = true;
        config = NewConfig();
        StartRun();
    }
    void TearDown() override {
        EndRun();
        platform::Device::SetClockOffset(std::chrono::seconds(0));
        Varnholt::GameUtils::VHManager::developmentBuild = true;
        log.reset();
        std::filesystem::remove_all(dir);
    }

    // The configuration every test starts from: every feature switched on.
    static std::shared_ptr<Varnholt::GameUtils::VHConfig> NewConfig() {
        auto c = std::make_shared<Varnholt::GameUtils::VHConfig>();
        c->SoundEffect = c->SoundMusic = c->Vibration = true;
        return c;
    }

    // A launch of the app: an engine over the preferences file (no framework root yet).
    void StartRun() {
        platform::PlayerPrefs::Open(dir.string());
        engine = std::make_unique<platform::Engine>();
    }
    void EndRun() {
        engine.reset();
        platform::PlayerPrefs::Close();
    }
    void Restart() {
        EndRun();
        StartRun();
    }

    Varnholt::GameUtils::VHManager* Build() {
        Varnholt::GameUtils::BuildFrameworkRoot(config);
        return Varnholt::GameUtils::VHManager::instance.get();
    }
    void Frames(int n) { engine->RunFrames(n, kDt); }
};

}  // namespace fwtest
