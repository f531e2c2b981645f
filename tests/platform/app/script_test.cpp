/*
 * Covers the script language in two stages: turning text into timed lines, then playing those
 * lines against a clock and a state name. The parse tests inspect the returned lines or, when
 * parsing fails, the text left in the error string. The player test moves its parsed lines into
 * the player and feeds Tick absolute times in rising order, collecting what fires through a
 * callback.
 */
#include <gtest/gtest.h>

#include "platform/app/script.h"

using namespace platform;

TEST(ScriptParse, AcceptsEveryEventAndComments) {
    std::string err;
    auto lines = ParseScript(
        "# a comment\n"
        "at 0.5 down 100 200\n"
        "at 1 move 110 210   # trailing comment\n"
        "at 1.5 up 110 210\n"
        "at 2 tap 624 1344\n"
        "on Home click bPlay\n"
        "on Win +1.5 click bNext\n"
        "at 3 key Space\n"
        "at 4 pause\nat 5 resume\nat 6 dump out.json\nat 7 quit\n",
        err);
    ASSERT_TRUE(lines) << err;
    // The comment line yields no entry, so index 0 is the 'down' at 0.5 and index 5 is the 'on
    // Win' line.
    ASSERT_EQ(lines->size(), 11u);
    EXPECT_FLOAT_EQ((*lines)[1].seconds, 1.f);
    EXPECT_EQ((*lines)[0].event.kind, ScriptEvent::Kind::Down);
    EXPECT_EQ((*lines)[0].event.y, 200.f);
    EXPECT_TRUE((*lines)[5].onState);
    EXPECT_EQ((*lines)[5].state, "Win");
    EXPECT_FLOAT_EQ((*lines)[5].seconds, 1.5f);
    EXPECT_EQ((*lines)[5].event.arg, "bNext");
}

TEST(ScriptParse, RejectsMalformedLinesWithTheirNumber) {
    struct Case {
        const char* text;
        const char* why;
    } cases[] = {
        {"at x tap 1 2", "line 1: 'at' needs a time"},
        {"\n\nat 1 tap 1", "line 3: 'tap' needs two numbers"},
        {"at 1 fly", "unknown event 'fly'"},
        {"tap 1 2", "starts with 'at T' or 'on STATE'"},
        {"on Home +x quit", "bad delay +x"},
        {"at 1 quit now", "takes nothing after it"},
        {"at 1 click", "needs exactly one word"},
        // Times and positions that are not plain finite numbers would never fire or would poison input.
        {"at nan quit", "line 1: 'at' needs a time"},
        {"at inf quit", "line 1: 'at' needs a time"},
        {"at 1e999 quit", "line 1: 'at' needs a time"},
        {"at 0x10 quit", "line 1: 'at' needs a time"},
        {"on Home +inf quit", "bad delay +inf"},
        {"at 1 down nan 5", "'down' needs two numbers"},
        {"at 1 tap 1 -inf", "'tap' needs two numbers"},
    };
    for (auto& c : cases) {
        std::string err;
        EXPECT_FALSE(ParseScript(c.text, err)) << c.text;
        EXPECT_NE(err.find(c.why), std::string::npos) << c.text << " -> " << err;
    }
}

TEST(ScriptPlayer, FiresTimedAndStateEventsEachTimeTheStateIsEntered) {
    std::string err;
    auto lines = ParseScript("at 1 key A\non Home +0.5 click bPlay\non Win quit\n", err);
    ASSERT_TRUE(lines);
    ScriptPlayer player(std::move(*lines));
    std::vector<std::string> fired;
    // A quit event carries no argument, so it is recorded by name.
    auto fire = [&](const ScriptEvent& e) { fired.push_back(e.arg.empty() ? "quit" : e.arg); };
    player.Tick(0.0f, "Home", fire);
    player.Tick(0.4f, "Home", fire);
    EXPECT_TRUE(fired.empty());
    player.Tick(0.5f, "Home", fire);
    EXPECT_EQ(fired, (std::vector<std::string>{"bPlay"}));
    player.Tick(1.0f, "Playing", fire);
    player.Tick(2.0f, "Home", fire);  // Home again: the line fires again
    // Home was entered again at 2.0, so its +0.5 delay falls due at 2.5 and this tick picks it up.
    player.Tick(2.6f, "Home", fire);
    player.Tick(3.0f, "Win", fire);
    EXPECT_EQ(fired, (std::vector<std::string>{"bPlay", "A", "bPlay", "quit"}));
    EXPECT_TRUE(player.finished());
}
