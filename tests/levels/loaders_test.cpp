/*
 * Checks the loader's three ways of reading resources, a numbered series, a folder and a JSON
 * file, both in what they return and in what they log. Build sets the log category, creates a
 * manager and a loader, then empties the log, so what is counted afterwards comes from the loads.
 * Tests that go through both log settings call Restart after each round, since every round builds
 * its own manager and loader.
 */
#include <gtest/gtest.h>

#include "framework/aresourcesmanager.h"
#include "framework/framework_fixture.h"
#include "platform/data/json.h"

using namespace Varnholt;
using namespace platform;
using GameUtils::VHLogCategories;

namespace {

struct Settings {
    std::string name;
    int count = 0;
};
// Has to stand in the same namespace as Settings, where the JSON library looks up the generated
// functions. A key absent from the file keeps the member's default, while a value of the wrong
// type makes the conversion throw.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Settings, name, count)

struct Loader : AResourcesManager {};

// A loader beside a framework root whose configuration says whether the loader's lines are written,
// over tests/fixtures/loaders: Lines/Line0, Line1 and Line3; Folder/a, Folder/b and Folder/Sub/a; Json/.
struct LoaderTest : fwtest::FrameworkTest {
    Loader* loader = nullptr;
    void SetUp() override {
        FrameworkTest::SetUp();
        Resources::SetRoots({std::filesystem::path(COCKPIT_FIXTURES) / "loaders"});
    }
    // The resource roots are shared by the whole process, so they are put back for the tests that
    // follow.
    void TearDown() override {
        FrameworkTest::TearDown();
        Resources::ResetRoots();
    }
    void Build(bool logsOn) {
        config->activeLogs = logsOn ? VHLogCategories::GUResourceLoad : VHLogCategories::None;
        engine->scene().BeginBatch();
        GameObject::Create("VHManager")->AddComponent<GameUtils::VHManager>()->vhConfig = config;
        loader = GameObject::Create("Loader")->AddComponent<Loader>();
        engine->scene().EndBatch();
        log->Clear();
    }
    static std::vector<std::string> Texts(const std::vector<std::shared_ptr<TextAsset>>& v) {
        std::vector<std::string> out;
        for (auto& t : v) out.push_back(t->text());
        return out;
    }
};

using Strings = std::vector<std::string>;
// The spelling is part of the expected text: whole messages are compared with it.
const std::string kPrefix = "[GameUtils - Ressource Loader] ";

}  // namespace

TEST_F(LoaderTest, IteratorStopsAtTheFirstMissingIndexAndLogsOnlyItsCount) {
    for (bool logsOn : {false, true}) {
        SCOPED_TRACE(logsOn ? "logs on" : "logs off");
        Build(logsOn);
        // With Line2 absent, a start at 0 reads 0 and 1 and stops, a start at 3 reads only Line3,
        // and a start at 2 ends at once with nothing.
        EXPECT_EQ(Texts(loader->LoadIterator<TextAsset>("Lines/Line")), (Strings{"zero", "one"}));
        EXPECT_EQ(Texts(loader->LoadIterator<TextAsset>("Lines/Line", 3)), Strings{"three"});
        EXPECT_TRUE(loader->LoadIterator<TextAsset>("Lines/Line", 2).empty());
        std::vector<std::string> lines;
        for (auto& l : log->lines()) lines.push_back(l.message);
        if (logsOn)
            EXPECT_EQ(lines, (Strings{kPrefix + "[Lines/Line] : 2 TextAsset load !",
                                      kPrefix + "[Lines/Line] : 1 TextAsset load !",
                                      kPrefix + "[Lines/Line] : 0 TextAsset load !"}));
        else
            EXPECT_EQ(lines, Strings{}) << "the missing index that ends a series is no error";
        Restart();
    }
}

TEST_F(LoaderTest, DictionaryKeysByNameAndALaterSameNameReplaces) {
    Build(true);
    auto all = loader->LoadDictionary<TextAsset>("Folder");
    ASSERT_EQ(all.size(), 2u);
    // Guards the lookups below: operator[] on a missing key would add an empty pointer, and text()
    // would be called through it.
    ASSERT_TRUE(all.count("a") && all.count("b"));
    EXPECT_EQ(all["b"]->text(), "b");
    // Folder/Sub/a comes before Folder/a in path order; the later one stays.
    EXPECT_EQ(all["a"]->text(), "top a");
    // Three files were found but two share the name "a", so the logged count is that of the
    // entries kept.
    EXPECT_EQ(log->Count(kPrefix + "[Folder] : 2 TextAsset load !"), 1);
    EXPECT_TRUE(loader->LoadDictionary<TextAsset>("Nowhere").empty());
    EXPECT_EQ(log->Count(kPrefix + "[Nowhere] : 0 TextAsset load !"), 1);
}

TEST_F(LoaderTest, JsonByFieldNamesAndEmptyForMissingBadOrMismatchedFiles) {
    for (bool logsOn : {false, true}) {
        SCOPED_TRACE(logsOn ? "logs on" : "logs off");
        Build(logsOn);
        auto good = loader->LoadJson<Settings>("Json/good");
        ASSERT_TRUE(good);
        EXPECT_EQ(good->name, "Rush");
        EXPECT_EQ(good->count, 3);
        EXPECT_EQ(log->lines().size(), 0u);

        EXPECT_FALSE(loader->LoadJson<Settings>("Json/missing"));
        if (logsOn) {
            ASSERT_EQ(log->lines().size(), 1u);
            EXPECT_EQ(log->lines()[0].message, kPrefix + "[JSON]: Json/missing not found !");
        } else {
            // The message is evaluated only when the check fails, so lines()[0] is not read from
            // an empty log.
            EXPECT_EQ(log->lines().size(), 0u) << log->lines()[0].message;
        }
        log->Clear();
        // Bad data is reported whatever the categories: once, as a warning naming the file.
        EXPECT_FALSE(loader->LoadJson<Settings>("Json/bad"));
        EXPECT_EQ(log->Count("Json/bad", LogLevel::Warning), 1);
        EXPECT_FALSE(loader->LoadJson<Settings>("Json/wrongtype"));
        EXPECT_EQ(log->Count("Json/wrongtype", LogLevel::Warning), 1);
        // Two bad files, one line each: nothing is logged beside the two warnings, even with the
        // category on.
        EXPECT_EQ(log->lines().size(), 2u);
        Restart();
    }
}
