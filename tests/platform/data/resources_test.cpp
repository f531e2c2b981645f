#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/core/core.h"
#include "platform/data/prefab.h"
#include "platform/data/resources.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// An asset type from outside the data layer: a number in a ".num" file.
struct Number {
    int value = 0;
    static inline int loads = 0;
};

std::shared_ptr<Number> LoadNumber(const AssetFile& f) {
    std::string text;
    if (!ReadWholeFile(f.file, text) || text.empty() || !isdigit(static_cast<unsigned char>(text[0]))) {
        PLOG_WARN("data", f.path << ": not a number");
        return nullptr;
    }
    ++Number::loads;
    auto n = std::make_shared<Number>();
    n->value = std::stoi(text);
    return n;
}

}  // namespace

PLATFORM_REGISTER_ASSET_LOADER(Number, &LoadNumber, ".num");

namespace {

class ResourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/cockpit-res-XXXXXX";
        _tmp = mkdtemp(tmpl);
        Resources::SetRoots({COCKPIT_FIXTURES "/data/assets", COCKPIT_FIXTURES "/data/assets2", _tmp});
    }
    void TearDown() override {
        Resources::ResetRoots();
        fs::remove_all(_tmp);
    }
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((_tmp / rel).parent_path());
        std::ofstream(_tmp / rel) << text;
    }
    fs::path _tmp;
};

TEST_F(ResourcesTest, LoadsByPathAcrossRootsInOrderAndCaches) {
    auto a = Resources::Load<TextAsset>("Texts/A");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text(), "hello\n");  // the first root wins
    EXPECT_EQ(a->name(), "A");
    EXPECT_EQ(a->path(), "Texts/A");
    EXPECT_EQ(Resources::Load<TextAsset>("Texts/A"), a);
    EXPECT_EQ(Resources::Load<TextAsset>("/Texts//A.txt"), a);  // same asset however the path is spelled
    EXPECT_EQ(Resources::Load<TextAsset>("Texts/E")->text(), "only second");
    EXPECT_EQ(Resources::PathOf(a.get()), "Texts/A");

    // A folder and its subfolders, ordered by path, only files of the type's extensions.
    std::vector<std::string> paths;
    for (auto& t : Resources::LoadAll<TextAsset>("Texts")) paths.push_back(t->path());
    EXPECT_EQ(paths, (std::vector<std::string>{"Texts/A", "Texts/B", "Texts/E", "Texts/Sub/C"}));
    EXPECT_EQ(Resources::List<TextAsset>("Texts/Sub"), std::vector<std::string>{"Texts/Sub/C"});
    EXPECT_TRUE(Resources::Exists<Prefab>("Prefabs/Bomb"));
    EXPECT_FALSE(Resources::Exists<Prefab>("Texts/A"));

    // The same file as two types gives two assets.
    EXPECT_TRUE(Resources::Load<Prefab>("Prefabs/Bomb"));
    EXPECT_NE(Resources::Load<TextAsset>("Prefabs/Bomb")->text().find("\"Bomb\""), std::string::npos);
}

TEST_F(ResourcesTest, MissingAndBadPathsGiveNullAndOneLine) {
    LogCapture log;
    EXPECT_EQ(Resources::Load<TextAsset>("Texts/Nope"), nullptr);
    EXPECT_EQ(Resources::Load<TextAsset>("Texts/Nope"), nullptr);
    EXPECT_EQ(log.Count("no TextAsset 'Texts/Nope'", LogLevel::Warning), 1);
    EXPECT_EQ(Resources::TryLoad<TextAsset>("Texts/Other"), nullptr);
    EXPECT_EQ(Resources::Load<TextAsset>("../secret"), nullptr);
    EXPECT_EQ(log.Count("not a path inside the asset folders", LogLevel::Warning), 1);
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(ResourcesTest, OtherFoldersRegisterLoadersAndUnusedAssetsAreReleased) {
    Write("Numbers/One.num", "1");
    Write("Numbers/Two.num", "2");
    Write("Numbers/Bad.num", "x");
    Number::loads = 0;
    LogCapture log;
    auto all = Resources::LoadAll<Number>("Numbers");
    ASSERT_EQ(all.size(), 2u);    // the bad file is left out, reported once
    EXPECT_EQ(all[0]->value, 1);  // "Numbers/One" sorts before "Numbers/Two"
    EXPECT_EQ(all[1]->value, 2);
    EXPECT_EQ(Resources::Load<Number>("Numbers/Bad"), nullptr);
    EXPECT_EQ(log.Count("Numbers/Bad: not a number", LogLevel::Warning), 1);

    std::weak_ptr<Number> two = all[1];
    std::shared_ptr<Number> one = all[0];
    all.clear();
    // A prefab holds its nested prefabs and the assets its fields name: they go when it goes.
    std::weak_ptr<Prefab> cart = Resources::Load<Prefab>("Prefabs/Cart");
    std::weak_ptr<Prefab> wheel = Resources::Load<Prefab>("Prefabs/Wheel");
    EXPECT_FALSE(cart.expired());

    EXPECT_GE(Resources::UnloadUnusedAssets(), 4u);
    EXPECT_TRUE(two.expired());
    EXPECT_TRUE(cart.expired());
    EXPECT_TRUE(wheel.expired());
    EXPECT_EQ(Resources::Load<Number>("Numbers/One"), one);  // still held, so still cached
    EXPECT_EQ(Number::loads, 2);
    EXPECT_EQ(Resources::Load<Number>("Numbers/Two")->value, 2);  // loaded again
    EXPECT_EQ(Number::loads, 3);
}

}  // namespace

namespace {

// An application package: files that exist only inside it, read through the asset reader, with no folder
// on disk to look in.
std::map<std::string, std::string>& Package() {
    static std::map<std::string, std::string> files;
    return files;
}
bool ReadFromPackage(const fs::path& file, std::string& out) {
    auto it = Package().find(file.generic_string());
    if (it == Package().end()) return false;
    out = it->second;
    return true;
}

}  // namespace

TEST_F(ResourcesTest, AnIndexedRootIsReadFromItsIndexAloneAsInAPackage) {
    LogCapture log;
    Package() = {
        {"/apk/assets/assets.index", "Texts/A.txt\r\nTexts/Sub/C.txt\nMaps/Map0.num\n../escape.txt\n\n"},
        {"/apk/assets/Texts/A.txt", "from the package"},
        {"/apk/assets/Texts/Sub/C.txt", "c"},
        {"/apk/assets/Texts/Unlisted.txt", "not in the index"}};
    SetAssetFileReader(&ReadFromPackage);
    std::string looked;
    EXPECT_EQ(Resources::FindRoots("/apk/assets", looked), std::vector<fs::path>{"/apk/assets"});
    Resources::SetRoots({"/apk/assets"});
    ASSERT_TRUE(Resources::Load<TextAsset>("Texts/A"));
    EXPECT_EQ(Resources::Load<TextAsset>("Texts/A")->text(), "from the package");
    EXPECT_EQ(Resources::List<TextAsset>("Texts"), (std::vector<std::string>{"Texts/A", "Texts/Sub/C"}));
    EXPECT_EQ(Resources::List<Number>(""), std::vector<std::string>{"Maps/Map0"});
    EXPECT_FALSE(Resources::Exists<TextAsset>("Texts/Unlisted"));
    // Listed but not inside: the loader's own line, no crash.
    EXPECT_EQ(Resources::Load<Number>("Maps/Map0"), nullptr);
    EXPECT_EQ(log.Count("lines name no file inside the root", LogLevel::Warning), 1);
    SetAssetFileReader(nullptr);

    // On disk too the index is what counts: a file beside it but not listed is not seen.
    Write("Texts/Listed.txt", "yes");
    Write("Texts/Extra.txt", "no");
    Write(kAssetIndexName, "Texts/Listed.txt\n");
    Resources::SetRoots({_tmp});
    EXPECT_EQ(Resources::List<TextAsset>("Texts"), std::vector<std::string>{"Texts/Listed"});
    EXPECT_FALSE(Resources::Exists<TextAsset>("Texts/Extra"));
    EXPECT_EQ(Resources::FindRoots(_tmp / "nothing-here", looked), std::vector<fs::path>{});
}
