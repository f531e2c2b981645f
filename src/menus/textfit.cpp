/*
 * Tries sizes from the one asked for downward, laying the words out at each and keeping the first
 * that fits.
 */
#include "menus/textfit.h"

#include "platform/render/font.h"
#include "platform/ui/recttransform.h"
#include "platform/ui/text.h"

namespace Varnholt {

using namespace platform;

void FitText(Text& text, int size) {
    text.fontSize = size;
    auto regular = Font::Default();
    auto bold = Font::DefaultBold();
    RectTransform* rect = text.rectTransform();
    if (!regular || !rect) return;
    glm::vec2 box = rect->rect().size;
    // A size of 30 tries 30, 28 and so on to 16; 14 is below half. If none fits, 16 stays.
    for (int s = size; s >= size / 2; s -= 2) {
        TextLayoutSettings settings;
        settings.size = float(s);
        settings.rectSize = box;
        TextLayout layout = LayoutText({{text.text(), text.bold}}, *regular, bold.get(), settings);
        text.fontSize = s;
        if (layout.size.x <= box.x && float(layout.lines) * regular->LineHeight(float(s)) <= box.y) return;
    }
}

}  // namespace Varnholt
