// The bonus offer played by hand through the binary's script with ads that always fill: a bonus taken
// at Home by watching its ad to the end, switched on in the next two levels (each won through the skip
// button's rewarded ad), and offered again after them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "script_fixture.h"

namespace fs = std::filesystem;

namespace {

using BonusScriptTest = ScriptRunTest;

// What each bonus shows in the dump while it is switched on.
bool Acts(const nlohmann::json& d, const std::string& key) {
    if (key == "FAST_PILOT") return d["pilot"]["characterFaster"] && d["pilot"]["speed"] == 10;
    if (key == "ENDLESS_CHARGE") return d["hud"]["chargeInfini"] == true;
    if (key == "DRONE") return d["pilot"]["drones"] == 1;
    if (key == "INVINCIBLE") return d["mecha"]["invincible"] == true;
    if (key == "SHIELD") return d["mecha"]["shield"] == true;
    if (key == "SHOCKWAVE") return d["mecha"]["shockwave"] == true;
    return false;
}

nlohmann::json Bonus(const nlohmann::json& d, const std::string& key) {
    for (const auto& b : d["bonuses"])
        if (b["key"] == key) return b;
    return {};
}

}  // namespace

TEST_F(BonusScriptTest, ABonusTakenAtHomeActsInTheNextTwoLevelsThenTheOfferReturns) {
    // Level 2; the rewarded ad lasts 15 s and its close button shows at the end; the win menu's next
    // button may bring an interstitial (5 s).
    std::ofstream script(dir / "bonus.txt");
    script << "at 0.8 dump " << Path("offer") << "\n"
           << "at 1 click bActivate\n"
           << "at 17 click bAdClose\n"
           << "at 17.8 dump " << Path("earned") << "\n"
           << "at 18 click bPlay\n"
           << "at 19 dump " << Path("first") << "\n"
           << "on Playing +1 dump " << Path("second") << "\n"
           << "on Playing +2 click bSkip\n"
           << "on Playing +18 click bAdClose\n"
           << "on Win +3 click bNext\n"
           << "on Win +9 click bAdClose\n"
           << "on Home +1.5 click bPlay\n"
           << "on Home +1 dump " << Path("after") << "\n"
           << "at 95 quit\n";
    script.close();
    ASSERT_EQ(Run("--ads fill=1,latency=0.2 --pref LEVEL1=int:2 --script " + (dir / "bonus.txt").string()),
              0);

    nlohmann::json offer = Dump("offer");
    ASSERT_TRUE(offer.is_object());
    ASSERT_EQ(offer["offer"]["bonuses"].size(), 2u);
    EXPECT_TRUE(offer["offer"]["noThanksShown"]);

    // The one clicked: earned for the next two games, the other still locked.
    nlohmann::json earned = Dump("earned");
    EXPECT_EQ(earned["state"], "Home");
    EXPECT_EQ(earned["ads"]["rewardedsWatched"], 1);
    std::string key;
    for (const auto& b : earned["bonuses"])
        if (b["persistence"] != 0) {
            EXPECT_TRUE(key.empty()) << "one bonus earned";
            key = b["key"];
            EXPECT_EQ(b["persistence"], 2);
        }
    EXPECT_TRUE(key == offer["offer"]["bonuses"][0] || key == offer["offer"]["bonuses"][1]) << key;
    EXPECT_TRUE(earned["offer"]["shown"]) << "the second bonus can still be taken";
    EXPECT_FALSE(earned["offer"]["noThanksShown"]) << "the decline button faded away";

    struct Level {
        const char* dump;
        int level, left;
    } levels[] = {{"first", 2, 2}, {"second", 3, 1}};
    for (const Level& l : levels) {
        SCOPED_TRACE(l.dump);
        nlohmann::json d = Dump(l.dump);
        ASSERT_TRUE(d.is_object());
        EXPECT_EQ(d["state"], "Playing");
        EXPECT_EQ(d["level"], l.level);
        EXPECT_EQ(Bonus(d, key)["persistence"], l.left);
        EXPECT_TRUE(Bonus(d, key)["active"]);
        EXPECT_TRUE(Acts(d, key)) << key << " in " << d.dump();
    }

    nlohmann::json after = Dump("after");
    EXPECT_EQ(after["state"], "Home");
    EXPECT_EQ(after["level"], 4) << "both levels were won";
    EXPECT_EQ(Bonus(after, key)["persistence"], 0);
    EXPECT_FALSE(Acts(after, key));
    EXPECT_TRUE(after["offer"]["shown"]) << "with the bonus over, the offer is back";
}
