/*
 * Runs the real game binary as a child process and judges it from outside, by its exit code, its
 * standard error and the files it writes. RunGame builds a shell command, waits for it and returns
 * the code with the captured error text. TempDir gives each test an empty directory, passed as the
 * data directory so that stored settings stay inside it and are deleted at the end.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/data/json.h"

namespace {
struct RunResult {
    // Stays -1 when the child did not exit by itself, for example when a signal ended it.
    int code = -1;
    std::string err;
};
// Runs the game binary with `args`, capturing standard error.
RunResult RunGame(const std::string& args) {
    // The process id keeps test processes running side by side from sharing a file. Runs within
    // one process follow one another and may reuse the name, since the file is removed after each.
    std::string errFile = std::filesystem::temp_directory_path() / ("cli-err-" + std::to_string(::getpid()));
    // `args` reaches the shell unquoted, so callers can use shell syntax, as the UTF-8 test does
    // with $(printf ...). It also means that a path with spaces would fall apart into several
    // arguments.
    std::string cmd = std::string(COCKPIT_BINARY) + " " + args + " >/dev/null 2>" + errFile;
    int status = std::system(cmd.c_str());
    RunResult r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    r.err = ss.str();
    std::filesystem::remove(errFile);
    return r;
}
std::filesystem::path TempDir(const std::string& name) {
    auto d = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left behind.
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
}
}  // namespace

TEST(CommandLine, HeadlessRunWritesAValidDumpWithPrefs) {
    auto dir = TempDir("cli-dump");
    auto out = dir / "out.json";
    RunResult r = RunGame("--headless --frames 10 --data-dir " + dir.string() +
                          " --pref QA_KEY=string:hello --pref N=float:2.5 --dump-state " + out.string());
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream in(out);
    // With exceptions turned off, a parse error gives a discarded value, which the next line can
    // assert on.
    auto j = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    EXPECT_EQ(j["frames"], 10);
    EXPECT_EQ(j["prefs"]["QA_KEY"]["type"], "string");
    EXPECT_EQ(j["prefs"]["QA_KEY"]["value"], "hello");
    EXPECT_EQ(j["prefs"]["N"]["value"], 2.5);
    EXPECT_TRUE(j.contains("state"));
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, BadInputGivesOneLineAndNonZeroExit) {
    auto dir = TempDir("cli-bad");
    // The first line is valid so that the reported number, 2, proves lines are counted. The
    // temporary stream closes at the end of the statement, so the text is on disk before the game
    // starts.
    std::ofstream(dir / "bad.txt") << "at 1 quit\nat two tap 1 2\n";
    struct Case {
        std::string args, says;
    } cases[] = {
        {"--bogus", "--bogus"},
        {"--headless --script " + (dir / "missing.txt").string(), "missing.txt"},
        {"--headless --script " + (dir / "bad.txt").string(), "script line 2"},
        {"--headless --pref LEVEL1=int:abc", "not a valid int"},
        {"--headless --frames -3", "--frames"},
        // A frame time that is not a number would never advance the game: the bot would play for ever.
        {"--headless --dt nan --autoplay 1", "--dt"},
        {"--headless --dt inf", "--dt"},
        {"--headless --frames 1 --screenshot " + (dir / "shot.gif").string(), "shot.gif"},
        {"--headless --fps -1", "--fps"},
        {"--headless --safe-area 10,20,30", "TOP,BOTTOM,LEFT,RIGHT"},
        {"--headless --safe-area 10,-1,0,0", "none below 0"},
        {"--headless --safe-area 10,20,30,40,50", "--safe-area"},
    };
    for (auto& c : cases) {
        RunResult r = RunGame(c.args + " --data-dir " + dir.string());
        EXPECT_NE(r.code, 0) << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << " -> " << r.err;
        // One newline means one message: no usage text and no follow-up errors after the first.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << " -> " << r.err;
    }
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, ScriptQuitsAndDumpsOnTheWay) {
    auto dir = TempDir("cli-script");
    // The script's clock has to go on during the pause, or the resume at 0.3 and the quit at 0.5
    // would not come.
    std::ofstream(dir / "s.txt") << "at 0.1 dump " << (dir / "mid.json").string()
                                 << "\nat 0.2 pause\nat 0.3 resume\nat 0.5 quit\n";
    RunResult r = RunGame("--headless --script " + (dir / "s.txt").string() + " --data-dir " + dir.string() +
                          " --dump-state " + (dir / "end.json").string());
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream mid(dir / "mid.json"), end(dir / "end.json");
    auto m = nlohmann::json::parse(mid, nullptr, false), e = nlohmann::json::parse(end, nullptr, false);
    ASSERT_FALSE(m.is_discarded());
    ASSERT_FALSE(e.is_discarded());
    EXPECT_LT(m["frames"].get<int>(), e["frames"].get<int>());
    // Half a second is 30 frames at 60 a second, which leaves two to spare.
    EXPECT_LE(e["frames"].get<int>(), 32);  // stopped by the script's quit, not the default length
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, OutputThatCannotBeWrittenFailsTheRun) {
    auto dir = TempDir("cli-full");
    for (std::string opt : {"--dump-state", "--screenshot"}) {
        // On Linux /dev/full opens normally and then refuses every write with a disk-full error,
        // so this reaches the write check and not just the open check.
        RunResult r = RunGame("--headless --frames 2 --data-dir " + dir.string() + " " + opt + " /dev/full");
        EXPECT_NE(r.code, 0) << opt << " -> " << r.err;
        EXPECT_NE(r.err.find("/dev/full"), std::string::npos) << opt << " -> " << r.err;
    }
    // The picture's format follows its name.
    RunResult r = RunGame("--headless --frames 2 --data-dir " + dir.string() + " --screenshot " +
                          (dir / "shot.jpg").string());
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream in(dir / "shot.jpg", std::ios::binary);
    std::array<unsigned char, 3> magic{};
    in.read(reinterpret_cast<char*>(magic.data()), 3);
    // JPEG files begin with these three bytes.
    EXPECT_EQ(magic, (std::array<unsigned char, 3>{0xFF, 0xD8, 0xFF}));
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, StoredBytesThatAreNotUtf8StillDump) {
    auto dir = TempDir("cli-utf8");
    // A key and a value with a stray byte: this run stores them, the next one finds them in the file.
    for (std::string pref : {"--pref $(printf 'K\\377=string:x\\376y')", ""}) {
        auto out = dir / "out.json";
        // Without this the second round could pass by reading the first round's dump.
        std::filesystem::remove(out);
        RunResult r = RunGame("--headless --frames 1 --data-dir " + dir.string() + " " + pref +
                              " --dump-state " + out.string());
        ASSERT_EQ(r.code, 0) << pref << " -> " << r.err;
        std::ifstream in(out);
        auto j = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << pref;
        // EF BF BD is U+FFFD, the replacement character, in UTF-8: each stray byte becomes one.
        // The hex escape stops before the y because y is not a hex digit.
        EXPECT_EQ(j["prefs"]["K\xEF\xBF\xBD"]["value"], "x\xEF\xBF\xBDy") << j["prefs"].dump();
    }
    std::filesystem::remove_all(dir);
}
