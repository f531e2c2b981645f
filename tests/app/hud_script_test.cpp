// The HUD played by hand through the binary's script: keys and clicks, with the state dumped around each,
// as a player on a desktop would press them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "script_fixture.h"

namespace fs = std::filesystem;

namespace {

using HudScriptTest = ScriptRunTest;

}  // namespace

TEST_F(HudScriptTest, KeysAndClicksActAsTapsWithTheirCooldownsInTheDump) {
    // Level 1 with every skill earned: it starts with one bomb and one charge; charges and cool-downs last
    // 1.5 s.
    const char* steps[][2] = {
        {"2.0", "dump start"},    {"2.5", "key C"},      {"2.6", "dump charged"}, {"2.7", "click bCharge"},
        {"2.8", "dump noCharge"}, {"3.0", "key Space"},  {"3.1", "dump thrown"},  {"3.2", "click bBomb"},
        {"3.3", "dump noBomb"},   {"4.7", "dump ready"}, {"4.8", "key Escape"},   {"4.9", "dump home"},
        {"5.0", "quit"},
    };
    std::ofstream script(dir / "hud.txt");
    script << "at 0.5 click bPlay\n";
    for (auto& s : steps) {
        std::string event = s[1];
        if (event.rfind("dump ", 0) == 0) event = "dump " + (dir / (event.substr(5) + ".json")).string();
        script << "at " << s[0] << " " << event << "\n";
    }
    script.close();
    ASSERT_EQ(Run("--pref LEVEL1=int:1 --pref SKILLINDEX1=int:5 --script " + (dir / "hud.txt").string()), 0);

    struct Expect {
        const char* dump;
        const char* state;
        int bomb, charge;
        bool bombShown, chargeClickable, charging;
        float bombFill, chargeFill;  // the cool-downs, within 0.1
    } expects[] = {
        {"start", "Playing", 1, 1, true, true, false, 1, 1},
        {"charged", "Playing", 1, 0, true, false, true, 1, 0.07f},     // C spent the charge
        {"noCharge", "Playing", 1, 0, true, false, true, 1, 0.2f},     // a tap with none: nothing
        {"thrown", "Playing", 0, 0, false, false, true, 0.07f, 0.4f},  // Space threw the bomb
        {"noBomb", "Playing", 0, 0, false, false, true, 0.2f, 0.53f},  // the hidden button takes no click
        {"ready", "Playing", 0, 0, false, false, false, 1, 1},         // both cooled down after 1.5 s
        {"home", "Home", 0, 0, false, false, false, 1, 1},             // Escape is the back button
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.dump);
        nlohmann::json d = Dump(e.dump);
        ASSERT_TRUE(d.is_object());
        EXPECT_EQ(d["state"], e.state);
        const auto& hud = d["hud"];
        EXPECT_EQ(hud["bomb"], e.bomb);
        EXPECT_EQ(hud["counterBomb"], std::to_string(e.bomb));
        EXPECT_EQ(hud["charge"], e.charge);
        EXPECT_EQ(hud["counterCharge"], std::to_string(e.charge));
        EXPECT_EQ(hud["bombShown"], e.bombShown);
        EXPECT_EQ(hud["chargeClickable"], e.chargeClickable);
        EXPECT_NEAR(hud["bombCooldownFill"].get<float>(), e.bombFill, 0.1f);
        EXPECT_NEAR(hud["chargeCooldownFill"].get<float>(), e.chargeFill, 0.1f);
        if (d.contains("mecha")) {
            EXPECT_EQ(d["mecha"]["charge"], e.charging);
        }
    }
}
