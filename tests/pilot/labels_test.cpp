// Every label on a button, read from a frame rendered at 540 x 1170: at least 4.5:1 against its button
// and at least 14 pixels tall, on the home screen, the cockpit's panel in play and the lose and win screens.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../core/phone_screen.h"
#include "flow/game.h"
#include "pilot/mecha.h"
#include "pilot/player.h"
#include "platform/core/core.h"
#include "platform/data/playerprefs.h"
#include "platform/data/prefab.h"
#include "platform/render/renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/eventtrigger.h"
#include "platform/ui/graphic.h"
#include "platform/ui/recttransform.h"
#include "platform/ui/text.h"
#include "platform/ui/uisystem.h"
#include "platform/window/window.h"

using namespace platform;
using namespace Varnholt;
namespace fs = std::filesystem;

namespace {

// Undoes the sRGB curve for one 8-bit channel: 0 to 255 becomes linear light from 0 to 1, with the
// short straight segment used near black.
double Linear(int c) {
    double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
// The weights add up to 1, so black gives 0 and white gives 1. Only the first three bytes of the
// pixel are read; alpha plays no part.
double Luminance(const uint8_t* p) {
    return 0.2126 * Linear(p[0]) + 0.7152 * Linear(p[1]) + 0.0722 * Linear(p[2]);
}
// The order of the arguments doesn't matter, and the result runs from 1 for equal luminances to 21
// for black on white. Grey 118 on white gives about 4.54 and passes the 4.5 limit; grey 119 gives
// about 4.48 and fails.
double Contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The zero defaults matter: a label with no ink found in the frame keeps them and fails both
// limits in Check.
struct Reading {
    std::string name;
    double contrast = 0;
    int height = 0;
};

class LabelsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(_screen.Open("labels-test"));
        _engine = _screen.engine.get();
        _renderer = _screen.renderer;
        Frames(10);
    }
    void TearDown() override { _screen.Close(); }
    void Frames(int n) { _screen.Frames(n); }
    Game* game() const { return Game::Current(); }

    // Every visible button label of the frame: the face is the commonest colour inside the label's box,
    // the text the pixels drawn in the label's colour, the height the rows that carry them.
    std::vector<Reading> Read() {
        // Draws the current state first, so the pixels and the rectangles read below belong to the
        // same frame.
        Frames(1);
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(_renderer->ReadPixels(px, w, h));
        std::vector<Reading> out;
        for (GameObject* root : _engine->scene().GetRootGameObjects())
            for (Text* t : root->GetComponentsInChildren<Text>()) {
                GameObject* face =
                    t->transform()->parent() ? t->transform()->parent()->gameObject() : nullptr;
                if (!face || !t->gameObject()->activeInHierarchy() || t->text().empty()) continue;
                auto* img = face->GetComponent<Image>();
                // Only the label's direct parent is looked at, and it needs an Image as well as a
                // Button or EventTrigger; text nested deeper is not read.
                bool button = face->GetComponent<platform::Button>() || face->GetComponent<EventTrigger>();
                if (!img || !button) continue;
                Rect r = t->rectTransform()->screenRect();
                Rect b = img->rectTransform()->screenRect();
                // The box is the overlap of label and face, clamped to the frame, so every pixel
                // index below stays inside the buffer.
                int x0 = std::max(0, int(std::max(r.min.x, b.min.x))),
                    x1 = std::min(w, int(std::min(r.max().x, b.max().x)));
                int y0 = std::max(0, int(std::max(r.min.y, b.min.y))),
                    y1 = std::min(h, int(std::min(r.max().y, b.max().y)));
                if (x1 - x0 < 4 || y1 - y0 < 4) continue;
                // Rows are flipped: y = 0 reads the buffer's last row and y = h - 1 its first, at
                // four bytes a pixel.
                auto at = [&](int x, int y) { return &px[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4]; };
                std::map<uint32_t, int> counts;
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x) {
                        const uint8_t* p = at(x, y);
                        // Five bits per channel are kept, so slight shading counts as one colour:
                        // 200 and 207 share a bin, 208 starts the next.
                        ++counts[uint32_t(p[0] >> 3) << 10 | uint32_t(p[1] >> 3) << 5 | uint32_t(p[2] >> 3)];
                    }
                // The box is at least 4 by 4, so the map is never empty here.
                uint32_t common = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& c) {
                                      return a.second < c.second;
                                  })->first;
                // Luminance is never negative, so -1 means not found yet. The first pixel in the
                // commonest bin stands for the whole face.
                double bg = -1;
                for (int y = y0; y < y1 && bg < 0; ++y)
                    for (int x = x0; x < x1 && bg < 0; ++x) {
                        const uint8_t* p = at(x, y);
                        if ((uint32_t(p[0] >> 3) << 10 | uint32_t(p[1] >> 3) << 5 | uint32_t(p[2] >> 3)) ==
                            common)
                            bg = Luminance(p);
                    }
                // The ink: pixels near the colour the label is drawn in. Measuring only those keeps the
                // face's rounded corners, where the scene shows through, out of the reading.
                Color ink = t->drawColor();
                // The three channel differences are summed: 19 off in each gives 57 and counts as
                // ink, 20 in each gives 60 and doesn't.
                auto near = [&](const uint8_t* p) {
                    return std::abs(p[0] - ink.r * 255) + std::abs(p[1] - ink.g * 255) +
                               std::abs(p[2] - ink.b * 255) <
                           60;
                };
                Reading rd{face->name() + " '" + t->text() + "'"};
                int top = -1, bottom = -1;
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x) {
                        if (!near(at(x, y))) continue;
                        // The best pixel counts, since smoothed glyph edges blend into the face
                        // and would pull the reading down.
                        rd.contrast = std::max(rd.contrast, Contrast(Luminance(at(x, y)), bg));
                        // y rises through the loop, so the first hit is the lowest row and the
                        // last hit the highest. Ink in rows 100 to 113 gives 14; gaps between
                        // lines of text are included.
                        if (bottom < 0) bottom = y;
                        top = y;
                    }
                rd.height = bottom < 0 ? 0 : top - bottom + 1;
                out.push_back(rd);
            }
        return out;
    }
    // Without the minimum count, a screen where Read finds no labels would pass with nothing
    // checked.
    void Check(const std::vector<Reading>& readings, size_t atLeast) {
        EXPECT_GE(readings.size(), atLeast);
        for (const Reading& r : readings) {
            EXPECT_GE(r.contrast, 4.5) << r.name;
            EXPECT_GE(r.height, 14) << r.name;
        }
    }

    PhoneScreen _screen;
    Engine* _engine = nullptr;
    Renderer* _renderer = nullptr;
};

}  // namespace

TEST_F(LabelsTest, EveryButtonLabelReadsAtFourAndAHalfToOneAndFourteenPixels) {
    ASSERT_TRUE(game());
    ASSERT_EQ(game()->state(), Game::States::Home);
    {
        SCOPED_TRACE("home");
        Check(Read(), 1);
    }
    game()->SetState(Game::States::Playing);
    Frames(5);
    ASSERT_TRUE(_engine->System<UISystem>().ClickByName("bPanel"));
    Frames(5);
    Mecha* m = VHBehaviour::PLAYER->mecha();
    ASSERT_TRUE(m && m->PanelControl && m->PanelControl->activeInHierarchy());
    {
        SCOPED_TRACE("panel");
        std::vector<Reading> panel = Read();
        Check(panel, 9);
        // A pressed button keeps a readable label.
        ASSERT_TRUE(_engine->System<UISystem>().ClickByName("bSwap"));
        // The click needs frames to take effect before the next Read measures the changed labels.
        Frames(2);
    }
    {
        SCOPED_TRACE("panel, pressed and swapped");
        Check(Read(), 4);
    }
    game()->SetState(Game::States::Lose);
    Frames(5);
    {
        SCOPED_TRACE("lose");
        Check(Read(), 1);
    }
    game()->SetState(Game::States::Win);
    Frames(300);  // past the skill's fill, to the next button
    {
        SCOPED_TRACE("win");
        Check(Read(), 1);
    }
}
