// A colour skin bought by hand through the binary: the skin menu opened from Home, a locked colour tapped,
// the rewarded ad watched to its end, and the choice on pilot and mecha after a relaunch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "script_fixture.h"

namespace fs = std::filesystem;

namespace {

using SkinScriptTest = ScriptRunTest;

}  // namespace

TEST_F(SkinScriptTest, AColourBoughtWithAnAdDressesPilotAndMechaAfterARelaunch) {
    std::ofstream script(dir / "buy.txt");
    script << "at 1 click bSkins\n"
           << "at 3 click Skin5\n"
           << "at 4 dump " << (dir / "watching.json").string()
           << "\n"
           // The simulated rewarded ad runs 15 s before its close button shows.
           << "at 20 click bAdClose\n"
           << "at 21 dump " << (dir / "bought.json").string() << "\n"
           << "at 22 click bBack\n"
           << "at 23 quit\n";
    script.close();
    ASSERT_EQ(Run("--ads fill=1 --script " + (dir / "buy.txt").string()), 0);
    nlohmann::json watching = Dump("watching"), bought = Dump("bought");
    ASSERT_TRUE(watching.is_object() && bought.is_object());
    EXPECT_EQ(watching["ads"]["rewardedVisible"], true);
    EXPECT_EQ(watching["skin"]["color"], 0) << "nothing before the reward";
    EXPECT_EQ(bought["ads"]["rewardedsWatched"], 1);
    EXPECT_EQ(bought["skin"]["color"], 5);
    EXPECT_EQ(bought["skin"]["pilotColor"], "#FF6FB5");

    ASSERT_EQ(Run("--frames 20 --dump-state " + (dir / "relaunch.json").string()), 0);
    nlohmann::json again = Dump("relaunch");
    ASSERT_TRUE(again.is_object());
    EXPECT_EQ(again["state"], "Home");
    EXPECT_EQ(again["skin"]["color"], 5);
    EXPECT_EQ(again["skin"]["pilotColor"], "#FF6FB5");
    EXPECT_EQ(again["skin"]["mechaColor"], bought["skin"]["mechaColor"]);
    EXPECT_NE(again["skin"]["mechaColor"], watching["skin"]["mechaColor"]) << "the mecha wears it too";
    EXPECT_EQ(again["prefs"]["SKINUNLOCK51"]["value"], 1);
}
