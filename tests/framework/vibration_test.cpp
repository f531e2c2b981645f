/*
 * Checks how haptic calls are throttled, how an impact strength picks a pattern, and how the two
 * on/off settings block playback. Each test drives the manager taken from a newly built VHManager
 * and reads back the presets that Haptics recorded. Time moves only through Frames, so calls with
 * no Frames between them share one instant. The recording is static, so it is cleared in SetUp and
 * again between steps to let each count start from zero.
 */
#include "framework/vhdatamanager.h"
#include "framework/vibrationmanager.h"
#include "framework_fixture.h"

using namespace Varnholt::GameUtils;
using namespace platform;
using fwtest::FrameworkTest;

namespace {
using Presets = std::vector<HapticPreset>;

struct VibrationTest : FrameworkTest {
    VHManager* vh = nullptr;
    VibrationManager* vib = nullptr;
    void SetUp() override {
        FrameworkTest::SetUp();
        vh = Build();
        vib = vh->vibrationManager.get();
        Haptics::ClearPlayed();
    }
};
}  // namespace

TEST_F(VibrationTest, OneVibrationPerKeyAndPatternWithinDelta) {
    vib->LightImpact();
    vib->LightImpact();
    EXPECT_EQ(Haptics::played(), (Presets{HapticPreset::LightImpact}))
        << "same pattern, same key, same frame";

    vib->MediumImpact();
    vib->LightImpact(0.03f, "station");
    EXPECT_EQ(Haptics::played().size(), 3u) << "another pattern or another key throttles separately";

    // The second frame below brings the time to about 0.033 s, just past the limit, so the call is
    // accepted again.
    Frames(1);  // 1/60 s: still inside the 0.03 s of the first call
    vib->LightImpact();
    EXPECT_EQ(Haptics::played().size(), 3u);
    Frames(1);
    vib->LightImpact();
    EXPECT_EQ(Haptics::played().size(), 4u);

    // The stored time comes from the accepted call: a later call's own delta does not shorten it.
    Haptics::ClearPlayed();
    vib->HeavyImpact(0.5f);
    // The call after these 12 frames passes a delta of 0 and is still refused. With 19 more
    // frames, 31 in all, about 0.517 s have passed and the same call plays.
    Frames(12);  // 0.2 s
    vib->HeavyImpact(0.f);
    EXPECT_EQ(Haptics::played().size(), 1u);
    Frames(19);  // past 0.5 s
    vib->HeavyImpact(0.f);
    EXPECT_EQ(Haptics::played().size(), 2u);

    // Game time: frozen while the time scale is 0.
    Time::SetTimeScale(0);
    Haptics::ClearPlayed();
    vib->SoftImpact();
    Frames(10);
    vib->SoftImpact();
    EXPECT_EQ(Haptics::played().size(), 1u);
    // The time scale is static state, so it is set back before the test ends.
    Time::SetTimeScale(1);
}

TEST_F(VibrationTest, SmartImpactMapsStrengthToPattern) {
    // The values pin the boundaries from both sides: 0.33 is still light and 0.5 medium, 0.66 is
    // still medium and 0.7 heavy.
    const std::pair<float, HapticPreset> cases[] = {
        {0.7f, HapticPreset::HeavyImpact},  {0.5f, HapticPreset::MediumImpact},
        {0.2f, HapticPreset::LightImpact},  {0.66f, HapticPreset::MediumImpact},
        {0.33f, HapticPreset::LightImpact}, {1.f, HapticPreset::HeavyImpact},
    };
    for (auto [impact, preset] : cases) {
        Haptics::ClearPlayed();
        // No frame passes between cases and patterns repeat, so the zero delta is what lets the
        // second medium impact play.
        vib->SmartImpact(impact, 0.f);
        EXPECT_EQ(Haptics::played(), (Presets{preset})) << impact;
    }
    // The key reaches the chosen pattern: the light one is throttled under "-hit" afterwards.
    Haptics::ClearPlayed();
    vib->SmartImpact(0.1f, 1.f, "hit");
    vib->LightImpact(0.03f, "hit");
    EXPECT_EQ(Haptics::played().size(), 1u);
    EXPECT_TRUE(vib->vibrations().count("LightImpact-hit"));
}

TEST_F(VibrationTest, EveryPatternIsGatedByConfigurationAndPlayer) {
    using Op = void (VibrationManager::*)(float, const std::string&);
    const std::pair<Op, HapticPreset> ops[] = {
        {&VibrationManager::Selection, HapticPreset::Selection},
        {&VibrationManager::Success, HapticPreset::Success},
        {&VibrationManager::Warning, HapticPreset::Warning},
        {&VibrationManager::Failure, HapticPreset::Failure},
        {&VibrationManager::LightImpact, HapticPreset::LightImpact},
        {&VibrationManager::MediumImpact, HapticPreset::MediumImpact},
        {&VibrationManager::HeavyImpact, HapticPreset::HeavyImpact},
        {&VibrationManager::RigidImpact, HapticPreset::RigidImpact},
        {&VibrationManager::SoftImpact, HapticPreset::SoftImpact},
    };
    struct Gate {
        const char* name;
        bool config, player, plays;
    };
    // The gate's name doubles as the throttle key, so no call is held back by an earlier gate's.
    // With both settings on, each of the nine patterns therefore adds one new entry.
    for (Gate g : {Gate{"config off", false, true, false}, Gate{"player off", true, false, false},
                   Gate{"both on", true, true, true}}) {
        SCOPED_TRACE(g.name);
        vh->vhConfig->Vibration = g.config;
        vh->dataManager->SetVibration(g.player);
        for (auto [op, preset] : ops) {
            Haptics::ClearPlayed();
            const size_t keys = vib->vibrations().size();
            (vib->*op)(0.03f, g.name);
            EXPECT_EQ(Haptics::played(), g.plays ? Presets{preset} : Presets{}) << Haptics::Name(preset);
            EXPECT_EQ(vib->vibrations().size(), keys + (g.plays ? 1 : 0)) << "a refused call stores nothing";
        }
    }
    EXPECT_EQ(log->Count("impact"), 0) << "nothing is logged on any path";
}
