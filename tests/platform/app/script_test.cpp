/*
 * Checks the text format of input scripts and the player that fires their events. ParseScript
 * turns text into a list of lines, or fails with a message, and can fill a header for recorded
 * sessions. ScriptPlayer takes that list over and is ticked with the time, the current state name
 * and the frame number; it hands each event that is due to a callback. The tests record those
 * calls as strings and compare their order.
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
    // Eleven events from twelve lines of text, as the comment line yields no entry. Entry 5 is
    // therefore the "on Win" line, whose delay is held in `seconds` like the time of an "at" line.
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
        {"tap 1 2", "starts with 'at T', 'on STATE' or 'frame N'"},
        {"frame -1 quit", "'frame' needs a frame number"},
        {"frame 2 dt 0", "'dt' needs a frame time"},
        {"frame 2 screen 0 100", "'screen' needs a width"},
        {"frame 2 cancel", "'cancel' needs a pointer id"},
        {"frame 2 keydown", "'keydown' needs a name"},
        {"seed x", "'seed' needs a number"},
        {"pref LEVEL1", "'pref' needs KEY=TYPE:V"},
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
        // Declared afresh for each case, so a message left from the previous one cannot satisfy
        // the check.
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
    // A quit carries no argument, so it is recorded under a made-up label.
    auto fire = [&](const ScriptEvent& e) { fired.push_back(e.arg.empty() ? "quit" : e.arg); };
    player.Tick(0.0f, "Home", 0, fire);
    player.Tick(0.4f, "Home", 0, fire);
    EXPECT_TRUE(fired.empty());
    // Home was entered at 0.0, so its line is due at 0.5; the tick at 0.4 came too early.
    player.Tick(0.5f, "Home", 0, fire);
    EXPECT_EQ(fired, (std::vector<std::string>{"bPlay"}));
    // The key at 1 s fires although the state is now Playing: timed lines do not depend on the
    // state.
    player.Tick(1.0f, "Playing", 0, fire);
    player.Tick(2.0f, "Home", 0, fire);  // Home again: the line fires again
    // The delay runs from the second entry at 2.0, which makes the line due at 2.5.
    player.Tick(2.6f, "Home", 0, fire);
    player.Tick(3.0f, "Win", 0, fire);
    EXPECT_EQ(fired, (std::vector<std::string>{"bPlay", "A", "bPlay", "quit"}));
    EXPECT_TRUE(player.finished());
}

// A recorded session: its header, and events fired at the start of their frame in file order whatever
// the clock says; checkpoints are kept for the app to compare, never fired.
TEST(ScriptPlayer, RecordedSessionsFireByFrameAndKeepTheirHeaderAndCheckpoints) {
    std::string err;
    ScriptHeader header;
    auto lines = ParseScript(
        "version 1.2.3\nseed 42\nscreen 540 1170\npref NAME=string:a%20b%25\nasset Maps/Map0.json 00ff\n"
        "frame 0 dt 0.0166666675\nframe 3 down 10 20 -1\nframe 3 keydown Left Shift\nframe 5 check Home x\n"
        "frame 7 up 10 20 -1\n",
        err, &header);
    ASSERT_TRUE(lines) << err;
    EXPECT_EQ(header.version, "1.2.3");
    EXPECT_EQ(header.seed, 42u);
    EXPECT_EQ(header.screen, (std::pair<int, int>{540, 1170}));
    ASSERT_EQ(header.prefs.size(), 1u);
    // The header keeps the value escaped, so the text after the colon, a%20b%25, has to be decoded
    // by whoever reads it.
    EXPECT_EQ(UnescapeScriptText(header.prefs[0].substr(header.prefs[0].find(':') + 1)), "a b%");
    EXPECT_EQ(header.assets.at("Maps/Map0.json"), "00ff");
    ScriptPlayer player(std::move(*lines));
    std::vector<std::string> fired;
    // Events without an argument are labelled by kind and pointer id, with 9 standing for no
    // pointer, an id this script does not use.
    auto fire = [&](const ScriptEvent& e) {
        fired.push_back(e.arg.empty()
                            ? std::to_string(int(e.kind)) + "@" + std::to_string(e.pointer.value_or(9))
                            : e.arg);
    };
    // Frames 0 and 1 were never ticked, yet frame 0's event is not lost: it fires late, at the
    // first tick past it.
    player.Tick(100.f, "Home", 2, fire);
    EXPECT_EQ(fired.size(), 1u) << "only frame 0's frame time, however late the clock";
    player.Tick(0.f, "Home", 3, fire);
    EXPECT_EQ(fired,
              (std::vector<std::string>{std::to_string(int(ScriptEvent::Kind::FrameTime)) + "@9",
                                        std::to_string(int(ScriptEvent::Kind::Down)) + "@-1", "Left Shift"}));
    ASSERT_NE(player.CheckAt(5), nullptr);
    // A checkpoint is looked up by its exact frame and gives its text; a frame without one gives
    // null.
    EXPECT_EQ(*player.CheckAt(5), "Home x");
    EXPECT_EQ(player.CheckAt(4), nullptr);
    EXPECT_FALSE(player.finished());
    // Jumps from frame 3 over the checkpoint at 5. The three events so far plus the pointer
    // release make four.
    player.Tick(0.f, "Home", 7, fire);
    EXPECT_EQ(fired.size(), 4u) << "the checkpoint is not fired";
    EXPECT_TRUE(player.finished());
    // The bytes are ones that would break a script line if written plainly: a newline, a byte
    // outside ASCII, a space, the comment sign and the escape sign itself.
    EXPECT_EQ(UnescapeScriptText(EscapeScriptText(std::string("\n\xff #%", 5))), std::string("\n\xff #%", 5));
    EXPECT_EQ(UnescapeScriptText(EscapeScriptText("")), "");
}
