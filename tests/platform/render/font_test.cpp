// Text layout with the system's DejaVu face: wrapping, alignment, bold runs, UTF-8, the glyph atlas.
#include <gtest/gtest.h>

#include <algorithm>

#include <glm/common.hpp>

#include "platform/core/log.h"
#include "platform/render/font.h"

namespace platform {
namespace {

class FontTest : public ::testing::Test {
  protected:
    void SetUp() override {
        font = Font::Default();
        ASSERT_TRUE(font) << "DejaVu Sans expected at " << Font::defaultPath();
    }
    TextLayout Layout(std::string_view text, glm::vec2 rectSize, glm::vec2 alignment = {0, 1},
                      bool wrap = true) {
        TextLayoutSettings s;
        s.size = 20;
        s.rectMin = {100, 50};
        s.rectSize = rectSize;
        s.alignment = alignment;
        s.wrap = wrap;
        return LayoutText({{text}}, *font, nullptr, s);
    }
    static glm::vec2 Min(const TextLayout& l) {
        glm::vec2 m(1e9f);
        for (auto& q : l.quads) m = glm::min(m, q.min);
        return m;
    }
    static glm::vec2 Max(const TextLayout& l) {
        glm::vec2 m(-1e9f);
        for (auto& q : l.quads) m = glm::max(m, q.max);
        return m;
    }
    std::shared_ptr<Font> font;
};

TEST_F(FontTest, OneLineSitsInsideItsRectAtTheChosenCorner) {
    TextLayout l = Layout("Hello world", {400, 100});
    EXPECT_EQ(l.lines, 1);
    EXPECT_EQ(l.quads.size(), 10u);  // the space has no image
    glm::vec2 lo = Min(l), hi = Max(l);
    EXPECT_GE(lo.x, 100.f);
    EXPECT_LT(lo.x, 104.f);       // flush left
    EXPECT_LE(hi.y, 150.f);       // below the rect's top
    EXPECT_GT(hi.y, 150.f - 20);  // in the first line
    EXPECT_NEAR(l.size.x, hi.x - 100.f, 3.f);

    // Centred both ways: equal margins.
    l = Layout("Hello world", {400, 100}, {0.5f, 0.5f});
    lo = Min(l), hi = Max(l);
    EXPECT_NEAR(lo.x - 100.f, 500.f - hi.x, 3.f);
    // Lower right: flush with the right edge, in the bottom line.
    l = Layout("Hello world", {400, 100}, {1, 0});
    EXPECT_NEAR(Max(l).x, 500.f, 3.f);
    EXPECT_LT(Min(l).y, 50.f + 20);
}

TEST_F(FontTest, LinesWrapBetweenWordsAndAtNewlines) {
    TextLayout wide = Layout("Hello world", {400, 100});
    float helloWidth = Layout("Hello", {400, 100}).size.x;
    TextLayout l = Layout("Hello world", {helloWidth + 5, 100});
    EXPECT_EQ(l.lines, 2);
    EXPECT_EQ(l.quads.size(), 10u);
    // "world" starts the second line at the left, one line lower.
    const GlyphQuad& w = l.quads[5];
    EXPECT_NEAR(w.min.x, l.quads[0].min.x, 2.f);
    EXPECT_NEAR(l.quads[0].min.y - w.min.y, font->LineHeight(20), 3.f);
    EXPECT_LE(l.size.x, helloWidth + 5);

    EXPECT_EQ(Layout("Hello world", {10, 100}, {0, 1}, false).lines, 1);  // no wrapping asked
    EXPECT_EQ(Layout("a\nb\n\nc", {400, 100}).lines, 4);
    EXPECT_EQ(Layout("", {400, 100}).quads.size(), 0u);
    // A word wider than the rect breaks between characters rather than running out.
    TextLayout longWord = Layout("Incomprehensibilities", {wide.size.x / 3, 200});
    EXPECT_GE(longWord.lines, 3);
    EXPECT_LE(Max(longWord).x, 100.f + wide.size.x / 3 + 1);
}

TEST_F(FontTest, BoldSpansUseTheBoldFaceAndKeepTheirStyle) {
    auto bold = Font::DefaultBold();
    ASSERT_TRUE(bold);
    TextLayoutSettings s;
    s.size = 20;
    s.rectSize = {1000, 100};
    TextLayout plain = LayoutText({{"MMMM", false, 0}}, *font, bold.get(), s);
    TextLayout heavy = LayoutText({{"MMMM", true, 7}}, *font, bold.get(), s);
    EXPECT_GT(heavy.size.x, plain.size.x);
    TextLayout mixed = LayoutText({{"ab", false, 1}, {"cd", true, 2}}, *font, bold.get(), s);
    ASSERT_EQ(mixed.quads.size(), 4u);
    EXPECT_EQ(mixed.quads[1].style, 1);
    EXPECT_EQ(mixed.quads[2].style, 2);
}

TEST_F(FontTest, Utf8AndTheGlyphAtlas) {
    std::string_view text = "é€\xff";
    size_t i = 0;
    EXPECT_EQ(NextCodepoint(text, i), 0xE9u);
    EXPECT_EQ(NextCodepoint(text, i), 0x20ACu);
    EXPECT_EQ(NextCodepoint(text, i), 0xFFFDu);
    EXPECT_EQ(i, text.size());
    std::string_view cut = "\xe2\x82";  // a sequence cut short
    i = 0;
    EXPECT_EQ(NextCodepoint(cut, i), 0xFFFDu);

    EXPECT_TRUE(font->HasGlyph(0x416));  // Cyrillic
    Font::Glyph g = font->AtlasGlyph('W', 30);
    ASSERT_TRUE(g.visible);
    // The glyph's place in the atlas holds ink.
    const auto& atlas = GlyphAtlas::Shared();
    int x0 = int(g.uvMin.x * GlyphAtlas::kSize), x1 = int(g.uvMax.x * GlyphAtlas::kSize);
    int y0 = int(g.uvMax.y * GlyphAtlas::kSize), y1 = int(g.uvMin.y * GlyphAtlas::kSize);
    int ink = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) ink += atlas.pixels()[size_t(y) * GlyphAtlas::kSize + size_t(x)] > 128;
    EXPECT_GT(ink, 20);
    EXPECT_FALSE(font->AtlasGlyph(' ', 30).visible);
    // The same size step is served from the cache without new pixels.
    uint64_t v = atlas.version();
    font->AtlasGlyph('W', 30);
    EXPECT_EQ(atlas.version(), v);
}

TEST(FontFiles, MissingFilesAreReportedOnce) {
    std::string regular = Font::defaultPath();
    Font::SetDefaultPaths("/nonexistent/Font.ttf", "");
    {
        LogCapture log;
        EXPECT_FALSE(Font::Default());
        EXPECT_FALSE(Font::Default());
        EXPECT_FALSE(Font::DefaultBold());
        EXPECT_EQ(log.Count("cannot read font /nonexistent/Font.ttf", LogLevel::Warning), 1);
        EXPECT_FALSE(Font::FromBytes("junk", "not a font at all"));
        EXPECT_EQ(log.Count("not a TrueType font: junk", LogLevel::Warning), 1);
        EXPECT_EQ(log.lines().size(), 2u) << "no bold face asked for: nothing to say of it";
    }
    // A bold face named and missing said nothing at all: bold texts quietly fell back.
    Font::SetDefaultPaths("/nonexistent/Font.ttf", "/nonexistent/Bold.ttf");
    {
        LogCapture log;
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(Font::Default());
            EXPECT_FALSE(Font::DefaultBold());
        }
        EXPECT_EQ(log.Count("cannot read font /nonexistent/Bold.ttf", LogLevel::Warning), 1);
        EXPECT_EQ(log.lines().size(), 2u);
    }
    Font::SetDefaultPaths(regular, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    EXPECT_TRUE(Font::Default());
}

}  // namespace
}  // namespace platform
