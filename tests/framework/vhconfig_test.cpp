/*
 * Feeds JSON to VHConfig and checks what ends up in its fields and in the log. Text goes through
 * FromJson, a path through LoadFile, and the shipped asset through Create; a value that cannot be
 * used costs a warning, never the whole configuration. The last test goes one step further and
 * lets a framework root pick its configuration up from an override file.
 */
#include <fstream>

#include "framework/vhconfig.h"
#include "framework_fixture.h"
#include "platform/data/json.h"

using namespace Varnholt::GameUtils;
using namespace platform;
using fwtest::FrameworkTest;

TEST_F(FrameworkTest, ShippedAssetLoadsCleanlyAndKeepsDefaultsForWhatItOmits) {
    auto c = VHConfig::Create();
    EXPECT_EQ(log->Count("[GameUtils][CONFIG]"), 0);
    EXPECT_TRUE(c->SoundEffect);
    EXPECT_TRUE(c->Vibration);
    EXPECT_FALSE(c->AndroidInterstitial.empty() || c->AndroidRewarded.empty() || c->AndroidBanner.empty())
        << "the shipped game shows ads of every format";
    EXPECT_EQ(c->sdkKey.size(), 86u);

    // Keys left out keep the field's default, and defaults are not all off: the interval stays 20
    // and ABDebugLog stays on, while Vibration stays off.
    auto partial =
        VHConfig::FromJson(nlohmann::json::parse(R"({"SoundMusic": true, "ABSamples": ["a", "b"]})"), "t");
    EXPECT_TRUE(partial->SoundMusic);
    EXPECT_EQ(partial->ABSamples, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(partial->InterstitialInterval, 20.f);
    EXPECT_EQ(partial->ABVersion, 1);
    EXPECT_TRUE(partial->ABDebugLog && partial->BannerDisplayOnInit && partial->MmpPrimary &&
                partial->MmpSecondary);
    EXPECT_FALSE(partial->RateBoxShow || partial->Vibration);
}

// Names combine as bits: GUResourceLoad and AdMediation together give 5. An unknown name costs one
// warning and leaves the others in force, so GURequests with Verbose is still 2; a bare string is
// no list and gives 0.
TEST_F(FrameworkTest, LogCategoriesReadAsNumberOrNames) {
    struct Case {
        const char* json;
        int flags;
        int warnings;
    };
    const Case cases[] = {
        {R"({"activeLogs": 6})", 6, 0},
        {R"({"activeLogs": ["GUResourceLoad", "AdMediation"]})", 5, 0},
        {R"({"activeLogs": ["GURequests", "Verbose"]})", 2, 1},
        {R"({"activeLogs": "all"})", 0, 1},
        {R"({})", 0, 0},
    };
    for (const Case& c : cases) {
        log->Clear();
        auto cfg = VHConfig::FromJson(nlohmann::json::parse(c.json), "case");
        EXPECT_EQ(int(cfg->activeLogs), c.flags) << c.json;
        // The label passed to FromJson follows the tag in each warning, so only lines about this
        // input are counted.
        EXPECT_EQ(log->Count("[GameUtils][CONFIG]case", LogLevel::Warning), c.warnings) << c.json;
    }
}

TEST_F(FrameworkTest, BadFieldsAndBadFilesFallBackWithoutShowingValues) {
    auto c = VHConfig::FromJson(
        nlohmann::json::parse(
            R"({"InterstitialInterval": "soon", "MmpPrimaryAppToken": 123456789, "Vibration": true})"),
        "cfg");
    EXPECT_EQ(c->InterstitialInterval, 20.f);
    EXPECT_EQ(c->MmpPrimaryAppToken, "");
    EXPECT_TRUE(c->Vibration);
    EXPECT_EQ(log->Count("'InterstitialInterval' has the wrong type", LogLevel::Warning), 1);
    EXPECT_EQ(log->Count("'MmpPrimaryAppToken' has the wrong type", LogLevel::Warning), 1);
    // The warning names the field but not its content, so a mistyped token does not end up in the
    // log.
    EXPECT_EQ(log->Count("soon") + log->Count("123456789"), 0);

    // Numbers that an int field cannot hold keep its default.
    log->Clear();
    auto big =
        VHConfig::FromJson(nlohmann::json::parse(R"({"gamesApiTimeoutMs": 1e40, "ABVersion": 2.5})"), "cfg");
    EXPECT_EQ(big->gamesApiTimeoutMs, 10000);
    EXPECT_EQ(big->ABVersion, 1);
    // Both values are numbers, so they get a message other than the wrong type one: 1e40 is beyond
    // an int, 2.5 has a fraction.
    EXPECT_EQ(log->Count("not a whole number in range", LogLevel::Warning), 2);

    log->Clear();
    // An unreadable file still yields a usable object, filled with defaults: SoundEffect is off
    // here but on in the shipped asset.
    auto missing = VHConfig::LoadFile((dir / "absent.json").string());
    EXPECT_FALSE(missing->SoundEffect);
    EXPECT_EQ(log->Count("[GameUtils][CONFIG]cannot read", LogLevel::Warning), 1);
}

TEST_F(FrameworkTest, ConfigurationFileOverridesTheAssetOfTheScene) {
    std::filesystem::create_directories(dir);
    const auto file = dir / "override.json";
    std::ofstream(file) << R"({"SoundEffect": false, "InterstitialInterval": 45})";
    VHConfig::SetOverrideFile(file.string());
    // Without a configuration from the fixture, the root has to find one itself.
    config = nullptr;
    VHManager* vh = Build();
    // The override is static and would outlive this test, so it is cleared before the first
    // ASSERT, which could leave the function early.
    VHConfig::SetOverrideFile("");
    ASSERT_TRUE(vh->vhConfig);
    EXPECT_FALSE(vh->vhConfig->SoundEffect);
    EXPECT_EQ(vh->vhConfig->InterstitialInterval, 45.f);
    EXPECT_TRUE(VHConfig::Create()->SoundEffect) << "without the override, the shipped asset again";
}
