// The bot: the game binary's --autoplay and --validate-levels, and a validation that meets a map with no
// way to finish it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bot/bot.h"
#include "platform/app/app.h"
#include "platform/data/json.h"
#include "platform/data/prefab.h"
#include "platform/data/resources.h"
#include "platform/ui/button.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

struct BotTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("bot-test-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the game binary headless; returns its exit code and fills its standard output.
    int Run(const std::string& args, std::string& out) {
        fs::path outFile = dir / "stdout.txt";
        std::string cmd = std::string(COCKPIT_BINARY) + " --headless --data-dir " + (dir / "data").string() +
                          " " + args + " >" + outFile.string() + " 2>" + (dir / "stderr.txt").string();
        int status = std::system(cmd.c_str());
        std::ifstream in(outFile);
        std::stringstream ss;
        ss << in.rdbuf();
        out = ss.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);)
            if (!l.empty() && l[0] != '[') out.push_back(l);  // log lines start with their level
        return out;
    }
};

}  // namespace

TEST_F(BotTest, AutoplayWinsTheFirstFiveMapsInOrder) {
    std::string out;
    ASSERT_EQ(Run("--autoplay 5 --seed 1", out), 0) << out;
    std::vector<std::string> lines = Lines(out);
    ASSERT_EQ(lines.size(), 5u) << out;
    const std::regex line(R"(level (\d+) (Map\d+) (won|lost) (\d+\.\d)s( bonuses [A-Z_,]+)?)");
    for (int i = 0; i < 5; ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[size_t(i)], m, line)) << lines[size_t(i)];
        EXPECT_EQ(m[1], std::to_string(i + 1));
        EXPECT_EQ(m[2], "Map" + std::to_string(i));
        EXPECT_EQ(m[3], "won");
        float seconds = std::stof(m[4]);
        EXPECT_GT(seconds, 5) << "a level takes a while";
    }
    // The bot taps only what is on screen, as a player does: a normal run writes no interface warning.
    std::ifstream err(dir / "stderr.txt");
    for (std::string l; std::getline(err, l);) EXPECT_EQ(l.find("[warning] ui:"), std::string::npos) << l;
}

// Walking only: the pilot is steered onto the stations with the joystick, the panel is never opened.
TEST_F(BotTest, WalkingBotWinsTheFirstFiveMapsWithTheJoystickAlone) {
    std::string out;
    ASSERT_EQ(Run("--autoplay 5 --seed 3 --bot walk", out), 0) << out;
    std::vector<std::string> lines = Lines(out);
    ASSERT_EQ(lines.size(), 5u) << out;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(
            lines[size_t(i)].rfind("level " + std::to_string(i + 1) + " Map" + std::to_string(i) + " won", 0),
            0u)
            << lines[size_t(i)];
}

// Each boss map, started as the sixth level, is won on foot: the gun, a lever and the fly pad in turn,
// through the joystick alone, over the attack rhythms of the standing, the turning and the chasing boss.
TEST_F(BotTest, WalkingBotBeatsEveryBossMap) {
    for (int boss = 0; boss < 3; ++boss)
        for (int seed : {1, 2}) {
            SCOPED_TRACE("Boss" + std::to_string(boss) + " seed " + std::to_string(seed));
            fs::remove_all(dir / "data");
            std::string out;
            ASSERT_EQ(Run("--autoplay 1 --bot walk --seed " + std::to_string(seed) +
                              " --pref LEVEL1=int:6 --pref BOSSLEVEL1=int:" + std::to_string(boss),
                          out),
                      0)
                << out;
            std::vector<std::string> lines = Lines(out);
            ASSERT_EQ(lines.size(), 1u) << out;
            EXPECT_EQ(lines[0].rfind("level 6 Boss" + std::to_string(boss) + " won", 0), 0u) << lines[0];
        }
}

// The human model (late decisions, a finger's drags, slips) wins the first level for nearly every seed, and
// its draws come from the seed: runs of different seeds take different times.
TEST_F(BotTest, TheHumanModelWinsTheFirstLevelForNearlyEverySeed) {
    int won = 0;
    std::set<std::string> times;
    const std::regex line(R"(level 1 Map0 (won|lost) (\d+\.\d)s)");
    for (int seed = 1; seed <= 20; ++seed) {
        fs::remove_all(dir / "data");
        std::string out;
        ASSERT_EQ(Run("--autoplay 1 --bot human --seed " + std::to_string(seed), out), 0) << out;
        std::vector<std::string> lines = Lines(out);
        ASSERT_EQ(lines.size(), 1u) << out;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[0], m, line)) << lines[0];
        won += m[1] == "won";
        times.insert(m[2]);
    }
    EXPECT_GE(won, 18) << "of 20";
    EXPECT_GT(times.size(), 3u) << "the seed draws the human's delays and aims";
}

// The human model's thumb lifts where the pilot reached its spot or just ran past it, never a long way off
// it: a new choice of pad right after another, with the knob still pushed towards the old spot, once counted
// as passed at once and lifted the thumb 2 to 4 units short, the pilot running on the wrong way.
TEST_F(BotTest, TheHumanModelsThumbLiftsOnlyAtTheSpotItChose) {
    const std::regex lift(R"(human: lifts ([0-9.e+-]+) from the spot)");
    int lifts = 0;
    for (int seed : {3, 8}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        fs::remove_all(dir / "data");
        std::string out;
        ASSERT_EQ(Run("--autoplay 1 --bot human --log bot --seed " + std::to_string(seed), out), 0) << out;
        std::ifstream err(dir / "stderr.txt");
        std::stringstream ss;
        ss << err.rdbuf();
        const std::string log = out + ss.str();
        for (std::sregex_iterator it(log.begin(), log.end(), lift), end; it != end; ++it, ++lifts)
            EXPECT_LT(std::stof((*it)[1]), 1.f) << (*it)[0];
    }
    EXPECT_GT(lifts, 10) << "the log names every lift";
}

TEST_F(BotTest, ValidationFinishesEveryMap) {
    std::string out;
    ASSERT_EQ(Run("--validate-levels", out), 0) << out;
    EXPECT_NE(out.find("every map was finished"), std::string::npos) << out;
    EXPECT_EQ(out.find("cannot finish"), std::string::npos) << out;
    EXPECT_NE(out.find("Boss0 won"), std::string::npos) << "the boss maps are played too";
}

TEST_F(BotTest, ValidationListsAMapWithoutAWinZone) {
    AppOptions options;
    options.headless = true;
    options.validateLevels = true;
    options.dataDir = (dir / "data").string();
    AppHooks hooks;
    hooks.loadScene = [] {
        // A sixth normal map that has nothing to reach.
        std::vector<fs::path> roots{fs::path(COCKPIT_FIXTURES) / "bot"};
        for (const fs::path& r : Resources::roots()) roots.push_back(r);
        Resources::SetRoots(roots);
        ASSERT_TRUE(LoadScene("Scenes/Main"));
    };
    hooks.startBot = [](App& app) { return Varnholt::StartBot(app); };
    testing::internal::CaptureStdout();
    int code = App(options, hooks).Run();
    std::string out = testing::internal::GetCapturedStdout();
    Resources::ResetRoots();
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find("cannot finish Map5"), std::string::npos) << out;
    EXPECT_EQ(out.find("cannot finish Map0"), std::string::npos) << out;
    EXPECT_NE(out.find("level 6 Map5 lost"), std::string::npos) << out;
}

// A game whose win screen cannot be left (its button no longer takes taps): the bot stops with one line
// rather than tapping for ever.
TEST_F(BotTest, AScreenThatNeverGoesAwayStopsTheBot) {
    AppOptions options;
    options.headless = true;
    options.autoplay = 2;
    options.dataDir = (dir / "data").string();
    AppHooks hooks;
    hooks.loadScene = [] {
        ASSERT_TRUE(LoadScene("Scenes/Main"));
        for (GameObject* root : Engine::current().scene().rootGameObjects())
            for (Button* b : root->GetComponentsInChildren<Button>(true))
                if (b->gameObject()->name() == "bNext") b->SetInteractable(false);
    };
    hooks.startBot = [](App& app) { return Varnholt::StartBot(app); };
    testing::internal::CaptureStderr();
    int code = App(options, hooks).Run();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("the bot is stuck: the Win screen stayed up"), std::string::npos) << err;
}

// The bot through the ads of every kind of service behaviour: interstitials at the paced breaks are
// closed as a player would; with no fill or failing displays the game never waits. events.jsonl shows
// what reached the outside services.
TEST_F(BotTest, AutoplayGoesThroughTheAdsWhateverTheServiceDoes) {
    // The shipped configuration with the framework's own pacing (20 s, no first wait), so four levels meet
    // several interstitials.
    nlohmann::json config;
    std::ifstream(std::string(COCKPIT_SOURCE_ASSETS) + "/VHConfigData.json") >> config;
    config["InterstitialInterval"] = 20;
    config["InterstitialFirstDelay"] = 0;
    std::ofstream(dir / "config.json") << config.dump();
    struct Case {
        const char* ads;
        bool interstitialsShown;
        bool displayFailures;
    };
    for (Case c :
         {Case{"fill=1", true, false}, Case{"fill=0", false, false}, Case{"fail=display", false, true}}) {
        SCOPED_TRACE(c.ads);
        fs::remove_all(dir / "data");
        std::string out;
        ASSERT_EQ(
            Run("--autoplay 4 --seed 1 --config " + (dir / "config.json").string() + " --ads " + c.ads, out),
            0)
            << out;
        std::vector<std::string> lines = Lines(out);
        ASSERT_EQ(lines.size(), 4u) << out;
        for (const std::string& l : lines) EXPECT_NE(l.find(" won "), std::string::npos) << l;

        std::ifstream in(dir / "data" / "events.jsonl");
        int inter = 0, failures = 0, adImpressions = 0 /* of interstitials */, played = 0, reached = 0;
        for (std::string l; std::getline(in, l);) {
            auto j = nlohmann::json::parse(l, nullptr, false);
            ASSERT_FALSE(j.is_discarded()) << l;
            std::string event = j["event"], service = j["service"];
            if (event == "impression" && j["params"]["ad_format"] == "INTER") ++inter;
            failures += event == "display_failed";
            if (event == "ad_impression") {
                adImpressions += j["params"]["ad_format"] == "INTER";
                EXPECT_EQ(j["params"]["currency"], "USD");
                EXPECT_GE(j["params"]["value"].get<double>(), 0.0001);
            }
            played += service == "analytics" && event == "vh_1_level_played";
            reached += service == "analytics" && event == "vh_3_level_reached";
        }
        EXPECT_EQ(inter >= 2, c.interstitialsShown) << inter;
        EXPECT_EQ(adImpressions > 0, c.interstitialsShown);
        EXPECT_EQ(failures > 0, c.displayFailures);
        EXPECT_EQ(played, 1);
        EXPECT_EQ(reached, 1);
    }
}

// A bonus offer at Home is taken: the bot presses an offer button, watches the rewarded ad to its end and
// plays; the two levels after name the bonus, the next Home offers again (nothing is active), and with no
// ad to be had the bot declines and still plays on.
TEST_F(BotTest, AutoplayTakesTheBonusOfferAndNamesTheBonusesInItsLevelLines) {
    struct Case {
        const char* ads;
        bool earned;
    } cases[] = {{"fill=1,latency=0.2", true}, {"fill=0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ads);
        fs::remove_all(dir / "data");
        std::string out;
        ASSERT_EQ(Run(std::string("--autoplay 4 --seed 1 --ads ") + c.ads + " --dump-state " +
                          (dir / "state.json").string(),
                      out),
                  0)
            << out;
        std::vector<std::string> lines = Lines(out);
        ASSERT_EQ(lines.size(), 4u) << out;
        const std::regex line(R"(level (\d+) (Map\d+) won (\d+\.\d)s(?: bonuses ([A-Z_]+))?)");
        std::vector<std::string> bonuses;
        for (const std::string& l : lines) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(l, m, line)) << l;
            bonuses.push_back(m[4]);
        }
        EXPECT_EQ(bonuses[0], "") << "no offer on level 1";
        if (c.earned) {
            EXPECT_NE(bonuses[1], "");
            EXPECT_EQ(bonuses[2], bonuses[1]) << "the same bonus for two levels";
            EXPECT_NE(bonuses[3], "") << "a new offer after the two, taken again";
        } else {
            for (const std::string& b : bonuses) EXPECT_EQ(b, "");
        }
        std::ifstream in(dir / "state.json");
        auto state = nlohmann::json::parse(in, nullptr, false);
        ASSERT_TRUE(state.is_object());
        EXPECT_EQ(state["ads"]["rewardedsWatched"], c.earned ? 2 : 0);
    }
}
