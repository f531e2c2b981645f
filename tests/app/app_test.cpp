// The whole game binary, headless: a level won through its buttons and kept for the next launch, and
// pictures of the home screen and of a level in play.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "app/gameapp.h"
#include "framework/vhconfig.h"
#include "framework/vhmanager.h"
#include "platform/app/app.h"
#include "platform/data/json.h"
#include "platform/data/resources.h"

namespace fs = std::filesystem;

namespace {

struct AppTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("app-test-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the game with `args` over this test's data folder; returns the exit code, stderr in `err`.
    int Run(const std::string& args, std::string* err = nullptr) {
        fs::path errFile = dir / "stderr.txt";
        std::string cmd = std::string(COCKPIT_BINARY) + " --headless --data-dir " + (dir / "data").string() +
                          " " + args + " >/dev/null 2>" + errFile.string();
        int status = std::system(cmd.c_str());
        if (err) {
            std::ifstream in(errFile);
            std::stringstream ss;
            ss << in.rdbuf();
            *err = ss.str();
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    fs::path Script(const std::string& name, const std::string& text) {
        fs::path p = dir / name;
        std::ofstream(p) << text;
        return p;
    }
    static nlohmann::json Dump(const fs::path& p) {
        std::ifstream in(p);
        return nlohmann::json::parse(in, nullptr, false);
    }
};

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
};
bool Decode(const fs::path& p, Picture& out) {
    int n = 0;
    unsigned char* px = stbi_load(p.c_str(), &out.w, &out.h, &n, 4);
    if (!px) return false;
    out.rgba.assign(px, px + size_t(out.w) * size_t(out.h) * 4);
    stbi_image_free(px);
    return true;
}
size_t Colours(const Picture& p) {
    std::set<uint32_t> seen;
    for (size_t i = 0; i + 3 < p.rgba.size(); i += 4)
        seen.insert(uint32_t(p.rgba[i]) << 16 | uint32_t(p.rgba[i + 1]) << 8 | p.rgba[i + 2]);
    return seen.size();
}

}  // namespace

TEST_F(AppTest, WonLevelIsKeptAndTheNextLaunchStartsOnIt) {
    // The bot plays the first level through the player's inputs, takes the win menu's next button and stops
    // on the next level's home screen.
    std::string err;
    ASSERT_EQ(Run("--autoplay 1 --seed 1 --dump-state " + (dir / "first.json").string(), &err), 0) << err;
    auto first = Dump(dir / "first.json");
    ASSERT_FALSE(first.is_discarded());
    EXPECT_EQ(first["state"], "Home");
    EXPECT_EQ(first["level"], 2);
    EXPECT_EQ(first["map"], "Map1");
    EXPECT_EQ(first["prefs"]["VH_PLAYER_LAUNCH_COUNT"]["value"], 1);
    EXPECT_EQ(first["prefs"]["VH_PLAYER_GAME_COUNT"]["value"], 1);

    ASSERT_EQ(Run("--frames 5 --dump-state " + (dir / "second.json").string(), &err), 0) << err;
    auto second = Dump(dir / "second.json");
    ASSERT_FALSE(second.is_discarded());
    EXPECT_EQ(second["state"], "Home");
    EXPECT_EQ(second["level"], 2);
    EXPECT_EQ(second["map"], "Map1");
    EXPECT_EQ(second["prefs"]["VH_PLAYER_LAUNCH_COUNT"]["value"], 2);
}

TEST_F(AppTest, ScreenshotsOfHomeAndOfPlayShowAPictureEach) {
    auto play = Script("play.txt", "at 0.2 click bPlay\n");
    struct Case {
        const char* name;
        std::string args;
        const char* state;
    } cases[] = {
        {"home", "", "Home"},
        {"playing", "--script " + play.string(), "Playing"},
    };
    std::vector<Picture> pictures;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path png = dir / (std::string(c.name) + ".png"), dump = dir / (std::string(c.name) + ".json");
        std::string err;
        ASSERT_EQ(
            Run("--frames 60 --screenshot " + png.string() + " --dump-state " + dump.string() + " " + c.args,
                &err),
            0)
            << err;
        EXPECT_EQ(Dump(dump)["state"], c.state);
        Picture p;
        ASSERT_TRUE(Decode(png, p)) << stbi_failure_reason();
        EXPECT_GT(p.w, 0);
        EXPECT_GT(p.h, p.w) << "a portrait frame";
        EXPECT_GT(Colours(p), 1u) << "not a single colour";
        pictures.push_back(std::move(p));
    }
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_NE(pictures[0].rgba, pictures[1].rgba) << "the home menu is gone in play";
}

TEST_F(AppTest, AThirtySecondScriptPauseChangesNoGameState) {
    // Without the pause the pilot, left standing, is run down long before 33 s.
    fs::path a = dir / "a.json", b = dir / "b.json", c = dir / "c.json";
    auto script = Script("pause.txt", "at 0.2 click bPlay\nat 3 dump " + a.string() +
                                          "\nat 3 pause\nat 33 resume\nat 33 dump " + b.string() +
                                          "\nat 34 dump " + c.string() + "\nat 34 quit\n");
    std::string err;
    ASSERT_EQ(Run("--seed 1 --script " + script.string(), &err), 0) << err;
    auto before = Dump(a), after = Dump(b), later = Dump(c);
    ASSERT_FALSE(before.is_discarded() || after.is_discarded() || later.is_discarded());
    EXPECT_EQ(before["state"], "Playing");
    // The app loop ran its frames; the game did not.
    EXPECT_EQ(after["frames"].get<int>() - before["frames"].get<int>(), 30 * 60);
    before.erase("frames");
    after.erase("frames");
    EXPECT_EQ(after, before);
    EXPECT_EQ(later["state"], "Playing");
    EXPECT_NEAR(later["time"].get<double>(), before["time"].get<double>() + 1, 0.05);
}

// One version everywhere: -v and --version print the settings panel's label (the game's version from the
// build and the framework's beside it) and exit 0; the changelog's top entry is that version.
TEST_F(AppTest, TheVersionIsPrintedAsThePanelShowsItAndHeadsTheChangelog) {
    using Varnholt::GameUtils::VHManager;
    const std::string expected =
        "cockpit-rush v" + VHManager::VERSION + "  sdk" + Varnholt::GameUtils::VHConfig::VERSION + "\n";
    for (const char* flag : {"--version", "-v"}) {
        std::string cmd = std::string(COCKPIT_BINARY) + " " + flag + " 2>&1";
        FILE* out = popen(cmd.c_str(), "r");
        ASSERT_NE(out, nullptr);
        std::string text;
        char buf[256];
        while (size_t n = std::fread(buf, 1, sizeof buf, out)) text.append(buf, n);
        int status = pclose(out);
        EXPECT_EQ(text, expected) << flag;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << flag;
    }
    std::ifstream changelog(fs::path(COCKPIT_SOURCE_ASSETS) / ".." / "CHANGELOG.md");
    std::string line;
    while (std::getline(changelog, line) && line.rfind("## ", 0) != 0) {
    }
    EXPECT_EQ(line.substr(0, 4 + VHManager::VERSION.size()), "## " + VHManager::VERSION + " ")
        << "the changelog's top entry is not this version";
}

// A main scene that cannot be read leaves nothing to play: the run stops at once with a clear line and a
// non-zero exit, instead of running (or showing an empty window) for ever.
TEST_F(AppTest, ABrokenMainSceneIsAClearErrorNotAnEmptyGame) {
    fs::create_directories(dir / "assets" / "Scenes");
    std::ofstream(dir / "assets" / "Scenes" / "Main.json") << R"({"name": "Main", "roots": [)";
    platform::AppOptions options;
    options.headless = true;
    options.frames = 30;
    options.dataDir = (dir / "data").string();
    platform::AppHooks hooks = Varnholt::GameAppHooks(options);
    hooks.loadScene = [load = hooks.loadScene, assets = dir / "assets"] {
        std::vector<fs::path> roots{assets};
        for (const fs::path& r : platform::Resources::roots()) roots.push_back(r);
        platform::Resources::SetRoots(roots);
        load();
    };
    testing::internal::CaptureStderr();
    int code = platform::App(options, hooks).Run();
    std::string err = testing::internal::GetCapturedStderr();
    platform::Resources::ResetRoots();
    EXPECT_EQ(code, 2);
    EXPECT_NE(err.find("cockpit-rush: the game's scene could not be loaded"), std::string::npos) << err;
}

TEST_F(AppTest, ACopyWithItsAssetsRunsAnywhereAndWithoutThemSaysWhereItLooked) {
    // The folder `cmake --install` makes: the program with the source and generated assets beside it.
    fs::path folder = dir / "copy";
    fs::create_directories(folder / "assets");
    fs::copy_file(COCKPIT_BINARY_FILE, folder / "cockpit-rush");
    for (const char* from : {COCKPIT_SOURCE_ASSETS, COCKPIT_GENERATED_ASSETS})
        fs::copy(from, folder / "assets", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // With the index the install writes, so the copy is read as a package is: from the index alone.
    std::string index =
        "python3 " COCKPIT_SOURCE_ASSETS "/../tools/asset_index.py " + (folder / "assets").string();
    ASSERT_EQ(std::system(index.c_str()), 0);
    auto run = [&](const std::string& args, std::string& err) {
        fs::path errFile = dir / "copy-err.txt";
        std::string cmd = std::string(COCKPIT_RUNNER) + (folder / "cockpit-rush").string() +
                          " --headless --frames 20 --data-dir " + (dir / "data").string() + " " + args +
                          " >/dev/null 2>" + errFile.string();
        // From another working folder, so nothing is found relative to where it was started.
        std::string inRoot = "cd / && " + cmd;
        int status = std::system(inRoot.c_str());
        std::ifstream in(errFile);
        std::stringstream ss;
        ss << in.rdbuf();
        err = ss.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::string err;
    fs::path dump = dir / "copy.json";
    // A picture, so the home menu's texts load the shipped font.
    ASSERT_EQ(run("--screenshot " + (dir / "copy.png").string() + " --dump-state " + dump.string(), err), 0)
        << err;
    EXPECT_EQ(Dump(dump)["state"], "Home");
    EXPECT_EQ(err.find("font"), std::string::npos) << "the shipped font was not found: " << err;

    fs::rename(folder / "assets", dir / "elsewhere");
    EXPECT_EQ(run("", err), 2);
    EXPECT_EQ(err, "cockpit-rush: no assets folder at " + (folder / "assets").string() +
                       " (beside the program); name one with --assets DIR\n");
    fs::remove(dump);
    ASSERT_EQ(run("--assets " + (dir / "elsewhere").string() + " --dump-state " + dump.string(), err), 0)
        << err;
    EXPECT_EQ(Dump(dump)["state"], "Home");
}

namespace {

// A file-size limit (`ulimit -f`) killed the game with SIGXFSZ and no line of its own. Under a limit of
// zero, where no file may grow, the game plays on and says once, as for a full disk, that its saves
// cannot be written.
TEST_F(AppTest, AFileSizeLimitIsReportedLikeAFullDiskAndPlayGoesOn) {
    ASSERT_EQ(Run("--autoplay 1 --seed 1"), 0);  // the saves exist
    fs::path errFile = dir / "limited.txt";
    std::string cmd = "(ulimit -f 0; exec " + std::string(COCKPIT_BINARY) +
                      " --headless --autoplay 1 --seed 1 --data-dir " + (dir / "data").string() +
                      " 2>&1 >/dev/null) | cat >" + errFile.string() + "; exit ${PIPESTATUS[0]}";
    int status = std::system(("bash -c '" + cmd + "'").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "153 is the shell's word for a process ended by SIGXFSZ";
    std::ifstream in(errFile);
    std::string line;
    int preferences = 0;
    while (std::getline(in, line))
        preferences += line.find("preferences:") != std::string::npos &&
                       line.find("the disk is full or a file size limit is reached") != std::string::npos;
    EXPECT_EQ(preferences, 1) << "one line, as for a full disk, not one a write";
}

}  // namespace
