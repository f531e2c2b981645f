// The shipped configuration's interstitial pacing as a player meets it: short runs, each left or lost and
// started again at once, every ad closed as soon as its close button shows.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "script_fixture.h"

namespace {

struct AdsScriptTest : ScriptRunTest {
    // A script of `seconds`: a break every 12 s (the back key) besides every crash and win, a tap on the
    // ad's close button and a dump every second.
    std::string BusyPlayer(int seconds) const {
        std::string s =
            "at 1 click bPlay\non Home +1 click bPlay\non Lose +1 click bRetry\non Win +1 click bNext\n";
        for (int at = 2; at <= seconds; ++at) {
            if (at % 12 == 0) s += "at " + std::to_string(at) + " key Escape\n";
            s += "at " + std::to_string(at) + ".5 click bAdClose\n";
            s += "at " + std::to_string(at) + " dump " + Path("t" + std::to_string(at)) + "\n";
        }
        return s + "at " + std::to_string(seconds) + ".9 quit\n";
    }
};

}  // namespace

TEST_F(AdsScriptTest, NoneInAFreshInstallsFirstTwoMinutesThenOneIn90Seconds) {
    // First launch: ten seconds, then the player quits. Second launch: ten minutes of busy play.
    std::ofstream(dir / "first.txt") << BusyPlayer(10);
    ASSERT_EQ(Run("--script " + (dir / "first.txt").string()), 0);
    const int minutes10 = 600;
    std::ofstream(dir / "second.txt") << BusyPlayer(minutes10);
    ASSERT_EQ(Run("--script " + (dir / "second.txt").string()), 0);

    std::vector<int> shownAt;  // seconds of the second launch at which a new interstitial was up
    bool wasUp = false;
    for (int at = 2; at <= minutes10; ++at) {
        nlohmann::json d = Dump("t" + std::to_string(at));
        ASSERT_TRUE(d.is_object()) << "dump at " << at;
        bool up = d["ads"]["interstitialVisible"].get<bool>();
        if (up && !wasUp) shownAt.push_back(at);
        wasUp = up;
    }
    ASSERT_FALSE(shownAt.empty());
    // 10 s of the first launch + 110 s of this one: the install's first two minutes.
    EXPECT_GE(shownAt.front(), 110) << "an interstitial in the first two minutes of the install";
    for (size_t i = 1; i < shownAt.size(); ++i)
        EXPECT_GE(shownAt[i] - shownAt[i - 1], 90)
            << "interstitials at " << shownAt[i - 1] << " s and " << shownAt[i] << " s";
    // Not paced into silence: the breaks that come once the interval is over get their ad.
    EXPECT_GE(shownAt.size(), 4u);
    EXPECT_LE(shownAt.size(), 6u);
    EXPECT_EQ(Dump("t" + std::to_string(minutes10))["ads"]["interstitialsWatched"].get<int>(),
              int(shownAt.size()))
        << "each one was closed and counted";
}
