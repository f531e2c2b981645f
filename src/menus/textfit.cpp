/*
 * Shrinks a text in steps until it fits its box, testing a size first on the whole wrapped text
 * and then, if that passes, on the single words.
 */
#include "menus/textfit.h"

#include <algorithm>
#include <string>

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
    // A size of 40 tries 40, 38 and so on down to 20; if none fits, the text keeps the last one
    // tried.
    for (int s = size; s >= size / 2; s -= 2) {
        TextLayoutSettings settings;
        settings.size = float(s);
        settings.rectSize = box;
        TextLayout layout = LayoutText({{text.text(), text.bold}}, *regular, bold.get(), settings);
        text.fontSize = s;
        if (layout.size.x > box.x || float(layout.lines) * regular->LineHeight(float(s)) > box.y) continue;
        // Wrapping could hide a word broken in its middle, so each word is measured on one line.
        settings.wrap = false;
        bool wordsFit = true;
        for (size_t at = 0; wordsFit && at < text.text().size();) {
            size_t end = std::min(text.text().find(' ', at), text.text().size());
            if (end > at)
                wordsFit = LayoutText({{text.text().substr(at, end - at), text.bold}}, *regular, bold.get(),
                                      settings)
                               .size.x <= box.x;
            at = end + 1;
        }
        if (wordsFit) return;
    }
}

}  // namespace Varnholt
