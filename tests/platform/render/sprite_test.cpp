// Sprites from image files, directly and through Resources.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/core/log.h"
#include "platform/data/resources.h"
#include "platform/render/sprite.h"

namespace platform {
namespace {

// Writes small image files into a temporary folder, makes it the only resource root and loads
// sprites from it, both through Resources and by path. SetUp must run first, since lookups go by
// names relative to that root, and TearDown restores the usual roots before deleting the folder.
class SpriteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running at once out of each other's files.
        root = std::filesystem::temp_directory_path() / ("sprite_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "Sprites" / "I18n");
        Resources::SetRoots({root});
    }
    void TearDown() override {
        Resources::ResetRoots();
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
};

TEST_F(SpriteTest, LoadsThroughResourcesWithItsName) {
    // 2 x 1: red then half-transparent green.
    std::vector<uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 128};
    ASSERT_TRUE(WritePng((root / "Sprites" / "I18n" / "FR.png").string(), 2, 1, px));
    auto s = Resources::Load<Sprite>("Sprites/I18n/FR");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->name(), "FR");
    EXPECT_EQ(s->width(), 2);
    EXPECT_EQ(s->height(), 1);
    EXPECT_EQ(s->pixels(), px);
    EXPECT_EQ(Resources::Load<Sprite>("Sprites/I18n/FR"), s);  // cached
    // The search goes into subfolders: the only file lies in I18n.
    EXPECT_EQ(Resources::LoadAll<Sprite>("Sprites").size(), 1u);

    uint64_t v = s->version();
    s->SetPixels(1, 1, {1, 2, 3, 4});
    // The growing version lets a holder of the old pixels notice the change.
    EXPECT_GT(s->version(), v);
}

TEST_F(SpriteTest, BrokenFilesAreReportedAndGiveNothing) {
    std::ofstream(root / "Sprites" / "Broken.png") << "not a png";
    LogCapture log;
    EXPECT_FALSE(Resources::Load<Sprite>("Sprites/Broken"));
    EXPECT_EQ(log.Count("cannot load image", LogLevel::Warning), 1);
    EXPECT_FALSE(Sprite::Load((root / "missing.png").string()));
    // The count runs on from the first failure.
    EXPECT_EQ(log.Count("cannot load image", LogLevel::Warning), 2);
}

}  // namespace
}  // namespace platform
